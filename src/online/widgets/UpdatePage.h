#pragma once

#include <QWidget>

class Options;
class QLabel;
class QPlainTextEdit;
class SelfUpdate;

// The Update page of the About tab: the latest version and its changes, the two update
// switches, and the buttons that check, download and show the full change log.
class UpdatePage : public QWidget {
    Q_OBJECT
public:
    UpdatePage(SelfUpdate& update, Options& options, QWidget* parent = nullptr);

protected:
    // The link label opens the update page when clicked.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotice();

    SelfUpdate& update;
    QLabel* versionLabel = nullptr;
    QLabel* link = nullptr;
    QPlainTextEdit* changesBox = nullptr;
};
