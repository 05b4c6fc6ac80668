#pragma once

#include "contacts/EditableList.h"

class HandBack;
class IniDocument;
class MessageForm;
class Options;

// AutoText `TForm8`: named snippets "name | text" in section "AutoText", pasted into the
// message box (and the name, optionally, into the recipient box) or into the scheduler's
// message box.
class AutoText : public EditableList {
    Q_OBJECT
public:
    static inline const QString section = QStringLiteral("AutoText");
    static inline const QString placeholder = QStringLiteral("Name | Message");
    // What the list holds when no snippet is stored.
    static inline const QStringList samples = {QStringLiteral("Hello | _o/"),
                                               QStringLiteral("Geek | (O-O)")};

    AutoText(Options& options, UserPrompt& prompt, HandBack& handBack, MessageForm& form,
             QObject* parent = nullptr);

    void load(const IniDocument& settings);

    int selected() const { return selectedRow; }
    bool pasteToSchedulerEnabled() const { return openedByScheduler; }

    // The dialog's commands.
    void Select(int row);
    void DoubleClick(int row);
    void Paste();
    void PasteToSch();
    void New();
    void Save(); // also Escape
    // The close box: closes without saving.
    void Close() { Q_EMIT hideRequested(); }

    // "Open Auto Text" in the pop-up menu of the "Message" caption.
    void open() { Q_EMIT showRequested(); }
    // "Add To Auto Text": a new entry holding the whole message, for the user to name.
    void addFromMessage();
    // The scheduler's "Auto Text": "Paste to Sch" works from now on.
    void openForScheduler();

Q_SIGNALS:
    void selectionChanged();

protected:
    void entryRemoved(int index) override;

private:
    void setSelected(int row);

    Options& options;
    HandBack& handBack;
    MessageForm& form;
    int selectedRow = -1;
    bool openedByScheduler = false;
};
