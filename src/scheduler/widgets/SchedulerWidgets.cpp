/*
 * Builds the scheduler's part of the main window. It registers a lazily made scheduler dialog
 * under "TForm10", defers building the schedule list until the host's later build step, sends the
 * messages page's schedule-send press to the feature, and registers the translated texts. The list
 * mirrors the Scheduler's entries through its reset, add, replace and remove signals, so list rows
 * and scheduler rows keep the same order. The buttons and a double-click hand their work to the
 * TaskEditor, and edits come back to the list only through those Scheduler signals.
 */
#include "scheduler/widgets/SchedulerWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "contacts/widgets/ContactsDialog.h"
#include "delivery/widgets/MessagesPage.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFeature.h"
#include "scheduler/TaskEditor.h"
#include "scheduler/widgets/SchedulerDialog.h"
#include "settings/widgets/SettingsPage.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Each entry pairs an object name with the text shown for it in each language. The names must
// match the widgets made in addScheduleList and the settings page's group and check box.
constexpr ControlText groupTexts[] = {
    {"GroupBox7", "Schedule", "Programare"}, {"CheckBox11", "Enabled", "Activat"},
    {"Button17", "Add", "Adauga"},           {"Button18", "Remove", "Sterge"},
    {"Button47", "Modify", "Modifica"},
};
// Kept apart from groupTexts because its one entry carries TextTarget::Name.
constexpr ControlText listName[] = {
    {"ListBox1", "Scheduled messages", "Mesaje programate", TextTarget::Name},
};

// The Schedule group: the list of entries and its Add, Remove and Modify buttons.
void addScheduleList(PageHost& window, SchedulerFeature& feature) {
    // The group must already have a layout that is a QBoxLayout: it is cast below without a check,
    // and the list and buttons are inserted into it.
    QGroupBox* group = window.settingsPage()->scheduleGroup();
    auto* list = new QListWidget(group);
    list->setObjectName(QStringLiteral("ListBox1"));
    // The list takes the height the option pages below leave, four lines at least.
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // For example, a line spacing of 16 px and a frame width of 1 give 4·16 + 2·1 = 66 px.
    list->setMinimumHeight(4 * list->fontMetrics().lineSpacing() + 2 * list->frameWidth());
    auto* buttons = new QHBoxLayout;
    // Add, Remove and Modify in that order; the names array and the clicked connections below rely
    // on indexes 0, 1 and 2.
    QPushButton* made[3];
    const char* const names[] = {"Button17", "Button18", "Button47"};
    for (int index = 0; index < 3; ++index) {
        made[index] = new QPushButton(group);
        made[index]->setObjectName(QString::fromLatin1(names[index]));
        buttons->addWidget(made[index]);
    }
    buttons->addStretch();
    auto* layout = static_cast<QBoxLayout*>(group->layout());
    // "Enabled" ends the buttons' row, which leaves the list more of the group's height.
    if (auto* enabled = group->findChild<QCheckBox*>(QStringLiteral("CheckBox11"))) {
        layout->removeWidget(enabled);
        buttons->addWidget(enabled);
    }
    // Index 0 and index 1 put the list and the button row above the group's existing contents. The
    // stretch factor 1 gives the list the spare height that its Ignored vertical policy leaves
    // open.
    layout->insertWidget(0, list, 1);
    layout->insertLayout(1, buttons);

    // These references are captured by the lambdas below, so the feature must outlive the list.
    Scheduler& schedule = feature.schedule();
    TaskEditor& editor = feature.editor();
    // The list is filled once for the whole schedule; a single task's change touches its row.
    const auto showEntries = [list, &schedule] {
        list->clear();
        list->addItems(schedule.entries());
    };
    showEntries();
    // With list as the context object, each connection ends when the list is destroyed.
    QObject::connect(&schedule, &Scheduler::entriesReset, list, showEntries);
    QObject::connect(&schedule, &Scheduler::entryAdded, list,
                     [list, &schedule](int row) { list->insertItem(row, schedule.entryAt(row)); });
    QObject::connect(&schedule, &Scheduler::entryReplaced, list, [list, &schedule](int row) {
        list->item(row)->setText(schedule.entryAt(row));
    });
    QObject::connect(&schedule, &Scheduler::entryRemoved, list,
                     [list](int row) { delete list->takeItem(row); });
    QObject::connect(made[0], &QPushButton::clicked, &editor, &TaskEditor::openAdd);
    // Remove only asks the scheduler; the row leaves the list when entryRemoved arrives.
    QObject::connect(made[1], &QPushButton::clicked, list,
                     [list, &schedule] { schedule.removeAt(list->currentRow()); });
    QObject::connect(made[2], &QPushButton::clicked, list, [list, &editor] {
        // A row that is current but deselected opens nothing.
        if (list->currentItem() && list->currentItem()->isSelected())
            editor.openModify(list->currentRow());
    });
    // A double-click edits the clicked row, whatever the current row is.
    QObject::connect(
        list, &QListWidget::itemDoubleClicked, list,
        [list, &editor](QListWidgetItem* item) { editor.openModify(list->row(item)); });
}

} // namespace

void SchedulerWidgets::attach(PageHost& window, const SchedulerWidgets::Parts& parts) {
    SchedulerFeature& feature = *parts.scheduler;
    // parts is copied into the factory, while window and feature are captured by reference, so
    // both must outlive the registered dialog factory.
    window.addDialog(QStringLiteral("TForm10"), [&window, &feature, parts] {
        return new SchedulerDialog(feature.editor(), *parts.contacts, parts.options, &window);
    });
    // The dialog made for a request opens for it; once made, it follows the editor itself.
    QObject::connect(&feature.editor(), &TaskEditor::showRequested, &window, [&window] {
        bool made = false;
        // made reports whether this call created the dialog; only a newly made dialog is presented
        // from here.
        auto* dialog = window.dialog<SchedulerDialog>(QStringLiteral("TForm10"), &made);
        if (made) dialog->presentForEditor();
    });
    // Deferred so the settings page's schedule group is looked up only when the host runs its
    // later builds.
    window.buildLater([&window, &feature] { addScheduleList(window, feature); });
    QObject::connect(window.messagesPage(), &MessagesPage::scheduleSendPressed, &feature,
                     &SchedulerFeature::openFromSendPress);
    window.languages().add(LanguageSwitch::Area::Settings, groupTexts);
    window.languages().add(LanguageSwitch::Area::Settings, listName);
}
