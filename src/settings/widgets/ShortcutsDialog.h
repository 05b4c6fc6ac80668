#pragma once

#include <QDialog>

// The shortcuts dialog `TForm7`: the Alt and Ctrl keys of the Messages tab in both languages.
// OK or Escape closes it.
class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);
};
