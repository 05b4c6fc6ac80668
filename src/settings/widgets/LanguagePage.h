#pragma once

#include <QWidget>

class Options;
class QButtonGroup;

// The About tab's Language page `TabSheet15`: the selector `RadioGroup1` with one entry per
// interface language, bound to "radiogroup1" (a negative value selects none).
class LanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePage(Options& options, QWidget* parent = nullptr);

private:
    void showChoice(int index);

    QButtonGroup* entries = nullptr;
};
