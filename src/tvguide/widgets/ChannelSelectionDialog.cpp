/*
 * A modeless dialog with the available and active channel lists side by side and four move buttons
 * between them. Each button or double click calls the matching ChannelSelection step, then redraws
 * both lists from ChannelLists, so the list widgets keep no state of their own. Drags within the
 * active list are caught by an event filter on its viewport and passed to dragActive. Each show
 * applies the texts in the current language and redraws the lists, and closing refills the tab's
 * channel list.
 */
#include "tvguide/widgets/ChannelSelectionDialog.h"

#include "common/widgets/ControlTextWidgets.h"
#include "common/widgets/FocusWidgets.h"
#include "common/widgets/ListWidgets.h"
#include "tvguide/ChannelLists.h"
#include "tvguide/ChannelSelection.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace {

// Captions in both languages, keyed by the object names set in the constructor.
constexpr ControlText controlTexts[] = {
    {"TForm13", "Settings", "Setari"},      {"GroupBox10", "Channels", "Canale"},
    {"Label1", "Available", "Disponibile"}, {"Label2", "Active", "Active"},
    {"Button1", "Close", "Inchide"},
};

} // namespace

ChannelSelectionDialog::ChannelSelectionDialog(ChannelLists& lists, ChannelSelection& selection,
                                               std::function<void()> FillCombobox1,
                                               std::function<Language()> language, QWidget* parent)
    : QDialog(parent)
    , lists(lists)
    , selection(selection)
    , refill(std::move(FillCombobox1))
    , language(std::move(language)) {
    setObjectName(QStringLiteral("TForm13"));
    // Modeless, so the main window stays usable while channels are moved.
    setModal(false);
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox10"));
    auto* columns = new QHBoxLayout(group);

    // Each column is a label over its list, with the label as the list's buddy. Both columns get
    // stretch 1, so they share the spare width equally while the buttons keep their natural width.
    const auto listColumn = [group, columns](const char* labelName, const char* listName) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(group);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* list = new QListWidget(group);
        list->setObjectName(QString::fromLatin1(listName));
        label->setBuddy(list);
        column->addWidget(label);
        column->addWidget(list);
        columns->addLayout(column, 1);
        return list;
    };
    available = listColumn("Label1", "ListBox3");
    // Several available channels can be moved in at once. The active list allows one, since moving
    // out and dragging work on a single row.
    available->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    const auto moveButton = [group, moves](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption), group);
        button->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so none of the move buttons becomes the dialog's default button and
        // gets pressed by Enter.
        button->setAutoDefault(false);
        moves->addWidget(button);
        return button;
    };
    QPushButton* allIn = moveButton("Button2", ">>");
    QPushButton* selectedIn = moveButton("Button30", "->");
    QPushButton* selectedOut = moveButton("Button31", "<-");
    QPushButton* allOut = moveButton("Button3", "<<");
    moves->addStretch();
    columns->addLayout(moves);

    active = listColumn("Label2", "ListBox4");
    active->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sits on the viewport because that is where the mouse events over the items
    // arrive.
    active->viewport()->installEventFilter(this);

    fitToTheNames(available);
    fitToTheNames(active);

    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("Button1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // At least 420 by 360, and larger when the content asks for more.
    resize(sizeHint().expandedTo(QSize(420, 360)));
    FocusWidgets::followReadingOrder(*this);

    // Wraps a move so both lists are redrawn right after it, which also clears the user's
    // selection.
    const auto afterMove = [this](auto move) {
        return [this, move] {
            move();
            showLists();
        };
    };
    connect(allIn, &QPushButton::clicked, this,
            afterMove([this] { this->selection.Button2Click(); }));
    connect(allOut, &QPushButton::clicked, this,
            afterMove([this] { this->selection.Button3Click(); }));
    const auto moveIn =
        afterMove([this] { this->selection.Button30Click(ListWidgets::selectedRows(available)); });
    // With nothing selected in the active list, -1 is passed.
    const auto moveOut = afterMove(
        [this] { this->selection.Button31Click(ListWidgets::selectedRows(active).value(0, -1)); });
    connect(selectedIn, &QPushButton::clicked, this, moveIn);
    connect(selectedOut, &QPushButton::clicked, this, moveOut);
    connect(available, &QListWidget::itemDoubleClicked, this, moveIn);
    connect(active, &QListWidget::itemDoubleClicked, this, moveOut);
    connect(close, &QPushButton::clicked, this, &ChannelSelectionDialog::reject);
}

void ChannelSelectionDialog::showEvent(QShowEvent* event) {
    // Done on every show, so language or list changes made while the dialog was hidden appear.
    applyTexts(language());
    showLists();
    QDialog::showEvent(event);
}

void ChannelSelectionDialog::present() {
    // Re-centred on the parent's top-level window each time it is presented.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void ChannelSelectionDialog::applyTexts(Language language) {
    ControlTextWidgets::apply(*this, controlTexts, language);
}

// After a move nothing is selected, so that a second press moves nothing the user did not
// choose.
void ChannelSelectionDialog::showLists() {
    available->clear();
    available->addItems(lists.available);
    active->clear();
    active->addItems(lists.active);
}

// Wide enough for the longest channel name beside the vertical scroll bar, so that no name is
// cut and no horizontal scroll bar is needed.
void ChannelSelectionDialog::fitToTheNames(QListWidget* list) {
    // Measured from the built-in names rather than those now listed, so the width does not change
    // as channels move.
    int widest = 0;
    for (const QString& name : ChannelLists::builtInNames())
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(name));
    // A focus-frame margin plus one pixel on each side, plus the spacing on each side. For
    // example, a margin of 2 and spacing of 0 give 6.
    const int itemMargins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
        2 * list->spacing();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // A few pixels over the exact sum, for styles that pad their items a little more.
    constexpr int slack = 8;
    // For example, a widest name of 150, item margins of 6, a scroll bar of 16, a frame of 1 and
    // slack of 8 give a minimum of 182.
    list->setMinimumWidth(widest + itemMargins + scrollBar + 2 * list->frameWidth() + slack);
    // A horizontal scroll bar still appears for any name wider than the built-in ones.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Close and Escape: the tab's channel list takes the active list as it is now.
void ChannelSelectionDialog::reject() {
    // Runs however the dialog is dismissed through reject, including Escape.
    refill();
    QDialog::reject();
}

bool ChannelSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object go straight to the base filter.
    if (watched != active->viewport()) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Gives -1 when the press lands below the last row.
        pressedRow = active->indexAt(at).row();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // std::exchange clears the pressed row, so a release with no press of its own starts from
        // -1.
        const int from = std::exchange(pressedRow, -1);
        const int to = active->indexAt(at).row();
        // dragActive decides whether a move happened. Only then are the lists redrawn and the row
        // dropped on selected.
        if (selection.dragActive(from, to)) {
            showLists();
            active->setCurrentRow(to);
        }
    }
    // Events are never consumed, so the list still handles its own presses and releases.
    return QDialog::eventFilter(watched, event);
}
