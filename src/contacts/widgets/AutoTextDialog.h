#pragma once

#include "contacts/widgets/EditableListDialog.h"

class AutoText;

// AutoText `TForm8`. Shows an AutoText list and forwards the user's actions to it.
class AutoTextDialog : public EditableListDialog {
    Q_OBJECT
public:
    AutoTextDialog(AutoText& snippets, const Options& options, QWidget* parent);

protected:
    void escapePressed() override;
    void closeBoxPressed() override;
    void showSelection() override;
    void showButtons() override;

private:
    AutoText& snippets;
    QPushButton* pasteToScheduler = nullptr;
};
