/*
 * Builds a Tab order from the layouts instead of Qt's focus chain. collect walks a root's layouts
 * depth first, taking each layout's items in reading order, and lists every control that takes Tab
 * focus, with a notebook's tab bar before its pages and a scroll area replaced by its content.
 * ReadingOrder, an application-wide event filter owned by the root, rebuilds that list at each Tab
 * or Shift+Tab on a focused control under the root and moves focus to the next entry isTabStop
 * accepts. The other helpers set up text boxes, form buddies and Ctrl+A handling for the same
 * windows.
 */
#include "common/widgets/FocusWidgets.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

namespace {

struct PlacedItem {
    int row;
    int column;
    QLayoutItem* item;
};

// A layout's items as a reader meets them: by row, then from left to right.
QList<PlacedItem> inReadingOrder(QLayout& layout) {
    QList<PlacedItem> placed;
    const auto* box = qobject_cast<QBoxLayout*>(&layout);
    const bool backwards = box && (box->direction() == QBoxLayout::RightToLeft ||
                                   box->direction() == QBoxLayout::BottomToTop);
    for (int index = 0; index < layout.count(); ++index) {
        // A reversed box layout stores its items against reading order; negating the index
        // reverses their sort, e.g. indices 0, 1, 2 become 0, -1, -2 and sort as 2, 1, 0. Box
        // layouts keep row 0, so only the column orders them.
        PlacedItem item{0, backwards ? -index : index, layout.itemAt(index)};
        if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(index, &item.row, &item.column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &item.row, &role);
            // A field is column 1; a label and a spanning item are column 0.
            item.column = role == QFormLayout::FieldRole ? 1 : 0;
        }
        placed.append(item);
    }
    // Stable, so items at the same row and column keep their order in the layout.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedItem& a, const PlacedItem& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return placed;
}

// Declared first because the widget and layout walks call each other.
void collect(QWidget& widget, QList<QWidget*>& order);

void collect(QLayout& layout, QList<QWidget*>& order) {
    for (const PlacedItem& placed : inReadingOrder(layout)) {
        if (QWidget* widget = placed.item->widget())
            collect(*widget, order);
        else if (QLayout* inner = placed.item->layout())
            collect(*inner, order);
    }
}

void collect(QWidget& widget, QList<QWidget*>& order) {
    // A window under the root keeps its own order.
    if (widget.isWindow()) return;
    if (auto* notebook = qobject_cast<QTabWidget*>(&widget)) {
        // Its tab bar: a notebook named in a tab order stands for the last control of its
        // pages, so its pages would come before its tabs.
        order.append(notebook->focusProxy() ? notebook->focusProxy() : notebook);
        for (int page = 0; page < notebook->count(); ++page)
            collect(*notebook->widget(page), order);
        return;
    }
    if (auto* area = qobject_cast<QScrollArea*>(&widget)) {
        if (area->widget()) collect(*area->widget(), order);
        return;
    }
    // A focusable widget is listed before the controls of its own layout.
    if ((widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus) order.append(&widget);
    if (QLayout* layout = widget.layout()) collect(*layout, order);
}

// Only the chosen button of a group of radio buttons is a stop, as Qt has it.
bool isTabStop(const QWidget& control) {
    // Hidden, disabled or non-Tab controls stay in the list but are skipped here, so a move passes
    // over them.
    if (!control.isVisible() || !control.isEnabled() ||
        (control.focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
        return false;
    const auto* radio = qobject_cast<const QRadioButton*>(&control);
    // An unchecked exclusive radio button is a stop only when no radio button under the same
    // parent is checked.
    if (!radio || radio->isChecked() || !radio->autoExclusive() || !radio->parentWidget())
        return true;
    const auto group = radio->parentWidget()->findChildren<QRadioButton*>();
    return std::none_of(group.cbegin(), group.cend(),
                        [](const QRadioButton* other) { return other->isChecked(); });
}

// Moves the focus on Tab and Shift+Tab through the controls under its root in reading order,
// worked out from the layouts at each press, so that controls added or moved later follow.
// (Qt's own focus chain is left alone: reordering it control by control mixes up the
// notebooks' tab bars with their pages.)
class ReadingOrder : public QObject {
public:
    explicit ReadingOrder(QWidget& root)
        : QObject(&root)
        , root(root) {
        // Filtering the application sees key presses before the focused control handles them, so
        // Tab can be taken away from it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Tab and the like are left to Qt, e.g. for switching notebook pages.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const bool backwards =
            key->key() == Qt::Key_Backtab ||
            (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (key->key() != Qt::Key_Tab && !backwards) return false;
        QWidget* focused = QApplication::focusWidget();
        // A key press that propagates reaches the filter again for each parent; acting only when
        // it is sent to the focused control handles each press once.
        if (!focused || watched != focused || !root.isAncestorOf(focused)) return false;

        QList<QWidget*> order;
        if (QLayout* layout = root.layout()) collect(*layout, order);
        const qsizetype count = order.size();
        qsizetype at = order.indexOf(focused);
        // Focus inside a control that is not listed itself takes the place of the first listed
        // control that contains it.
        for (qsizetype index = 0; at < 0 && index < count; ++index)
            if (order[index]->isAncestorOf(focused)) at = index;
        // Focus under the root but outside every listed control leaves the key to Qt.
        if (at < 0) return false;
        for (qsizetype step = 1; step <= count; ++step) {
            // The double modulo wraps both ways: with 5 entries and at 0, one step back gives (-1
            // % 5 + 5) % 5 = 4.
            QWidget* next = order[((at + (backwards ? -step : step)) % count + count) % count];
            // Back at the starting control: no other control is a stop.
            if (next == order[at]) break;
            if (isTabStop(*next)) {
                next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                // A scrolled page brings the control into view, as Qt's own Tab does.
                for (QWidget* above = next->parentWidget(); above; above = above->parentWidget())
                    if (auto* area = qobject_cast<QScrollArea*>(above))
                        area->ensureWidgetVisible(next);
                // Consumed, so Qt does not move the focus a second time.
                return true;
            }
        }
        return false;
    }

private:
    QWidget& root;
};

} // namespace

void FocusWidgets::followReadingOrder(QWidget& root) {
    // Parented to the root, so it lives as long as the root.
    new ReadingOrder(root);
    letTabLeaveTextBoxes(root);
}

void FocusWidgets::letTabLeaveTextBoxes(QWidget& root) {
    // Only the boxes that exist at the time of the call.
    for (QPlainTextEdit* box : root.findChildren<QPlainTextEdit*>())
        box->setTabChangesFocus(true);
    for (QTextEdit* box : root.findChildren<QTextEdit*>())
        box->setTabChangesFocus(true);
}

void FocusWidgets::labelFormFields(QFormLayout& form) {
    for (int row = 0; row < form.rowCount(); ++row) {
        const QLayoutItem* caption = form.itemAt(row, QFormLayout::LabelRole);
        const QLayoutItem* field = form.itemAt(row, QFormLayout::FieldRole);
        // A field that is a nested layout rather than a widget gets no buddy.
        if (auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr)
            if (field && field->widget()) label->setBuddy(field->widget());
    }
}

bool FocusWidgets::selectsAllItself(const QWidget* control) {
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        return true;
    // Only an editable combo box has text of its own to select.
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->isEditable();
    // A list that selects a single row has nothing for Ctrl+A to add.
    if (const auto* list = qobject_cast<const QAbstractItemView*>(control))
        return list->selectionMode() == QAbstractItemView::ExtendedSelection ||
               list->selectionMode() == QAbstractItemView::MultiSelection;
    return false;
}
