#pragma once

#include <QObject>
#include <QStringList>

class UserPrompt;

// A list of entry lines edited through two boxes, a name and a value, as the phone book and
// AutoText are: selecting an entry puts it into the boxes and marks it as being edited;
// "Add" replaces that entry, or appends a new one when none is being edited; "Remove"
// deletes the entry being edited. The lines are kept as they are stored.
class EditableList : public QObject {
    Q_OBJECT
public:
    QStringList entries() const { return lines; }
    int count() const { return int(lines.size()); }

    QString nameBox() const { return name; }
    QString valueBox() const { return value; }
    // A change of either box enables "Add" once both hold text; only "Add" disables it.
    void setNameBox(const QString& text);
    void setValueBox(const QString& text);

    bool isEditing() const { return editing; }
    int editIndex() const { return edited; }
    bool addEnabled() const { return addOn; }
    bool removeEnabled() const { return removeOn; }

    void Add();
    void Remove();

Q_SIGNALS:
    void entriesChanged();
    void boxesChanged();
    void buttonsChanged();
    void showRequested();
    void hideRequested();

protected:
    EditableList(UserPrompt& prompt, QString section, QObject* parent = nullptr);

    // Puts the entry into the boxes and marks it as being edited.
    void editEntry(int index);
    void stopEditing();
    void setEntries(const QStringList& newLines);
    void appendEntry(const QString& line);
    // Many lines at the end as one change: the list is shown again once, not once per line.
    void appendEntries(const QStringList& newLines);
    // New order of the same entries: order[n] is the old index of entry n. The entry being
    // edited stays the one being edited, wherever it moved.
    void reorder(const QList<int>& order);
    void setEditIndex(int index) { edited = index; }
    void setAddEnabled(bool on);
    void setRemoveEnabled(bool on);
    // Writes the list into its section; false, after showing the reason, when it failed.
    bool saveList();

    // Whether a change of the boxes may enable "Add".
    virtual bool mayEnableAdd() const { return true; }
    virtual void nameBoxChanged() {}
    // The entry at index was deleted: later indices moved down by one.
    virtual void entryRemoved(int index) { Q_UNUSED(index); }

    UserPrompt& prompt;

private:
    void boxChanged();

    QString section;
    QStringList lines;
    QString name;
    QString value;
    bool editing = false;
    int edited = -1;
    bool addOn = false;
    bool removeOn = false;
};
