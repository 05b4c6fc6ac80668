/*
 * Puts a form's widgets into tab order as a reader meets them and wires its labels to their
 * fields. Widgets are collected depth first: a layout's items are sorted into rows and columns,
 * each widget with tab focus joins the order before what its own layout holds, and a tab widget or
 * scroll area is entered through its pages or contents rather than its layout. Consecutive
 * collected widgets are then chained with setTabOrder.
 */
#include "common/FocusWidgets.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

namespace {

// Sort keys: box layouts leave every row at 0 and use the item's index as its column, while grid
// and form layouts fill in their real cell.
struct PlacedItem {
    int row;
    int column;
    QLayoutItem* item;
};

// A layout's items as a reader meets them: by row, then from left to right.
QList<PlacedItem> inReadingOrder(QLayout& layout) {
    QList<PlacedItem> placed;
    const auto* box = qobject_cast<QBoxLayout*>(&layout);
    // In a reversed box the last item shows first, so indices are negated: items 0, 1, 2 get
    // columns 0, -1, -2 and sort as 2, 1, 0.
    const bool backwards = box && (box->direction() == QBoxLayout::RightToLeft ||
                                   box->direction() == QBoxLayout::BottomToTop);
    for (int index = 0; index < layout.count(); ++index) {
        PlacedItem item{0, backwards ? -index : index, layout.itemAt(index)};
        if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
            int rowSpan = 0;
            int columnSpan = 0;
            // The spans are read only because the call needs somewhere to write them.
            grid->getItemPosition(index, &item.row, &item.column, &rowSpan, &columnSpan);
        } else if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &item.row, &role);
            // A SpanningRole item also gets column 0, like a label.
            item.column = role == QFormLayout::FieldRole ? 1 : 0;
        }
        placed.append(item);
    }
    // Stable, so items that share a cell keep the order the layout holds them in.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedItem& a, const PlacedItem& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return placed;
}

void collect(QWidget& widget, QList<QWidget*>& order);

void collect(QLayout& layout, QList<QWidget*>& order) {
    for (const PlacedItem& placed : inReadingOrder(layout)) {
        // Spacers carry neither a widget nor a layout and are skipped.
        if (QWidget* widget = placed.item->widget())
            collect(*widget, order);
        else if (QLayout* inner = placed.item->layout())
            collect(*inner, order);
    }
}

void collect(QWidget& widget, QList<QWidget*>& order) {
    // A separate window, and everything inside it, stays out of this chain.
    if (widget.isWindow()) return;
    if (auto* notebook = qobject_cast<QTabWidget*>(&widget)) {
        order.append(notebook);
        // The tab widget itself comes first, then each page in tab order.
        for (int page = 0; page < notebook->count(); ++page)
            collect(*notebook->widget(page), order);
        return;
    }
    if (auto* area = qobject_cast<QScrollArea*>(&widget)) {
        // The scroll area itself never takes a place; only its content widget is walked.
        if (area->widget()) collect(*area->widget(), order);
        return;
    }
    // StrongFocus and WheelFocus contain TabFocus; ClickFocus and NoFocus do not.
    if ((widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus) order.append(&widget);
    if (QLayout* layout = widget.layout()) collect(*layout, order);
}

} // namespace

void FocusWidgets::followReadingOrder(QWidget& root) {
    QList<QWidget*> order;
    // The root itself never joins the order.
    if (QLayout* layout = root.layout()) collect(*layout, order);
    // Pairs (0,1), (1,2) and so on form one chain; with fewer than two widgets nothing changes.
    for (qsizetype next = 1; next < order.size(); ++next)
        QWidget::setTabOrder(order[next - 1], order[next]);
    // Tab in a text edit would otherwise insert a tab character; this holds for every descendant
    // edit, even one outside the collected order.
    for (QPlainTextEdit* box : root.findChildren<QPlainTextEdit*>())
        box->setTabChangesFocus(true);
    for (QTextEdit* box : root.findChildren<QTextEdit*>())
        box->setTabChangesFocus(true);
}

void FocusWidgets::labelFormFields(QFormLayout& form) {
    for (int row = 0; row < form.rowCount(); ++row) {
        const QLayoutItem* caption = form.itemAt(row, QFormLayout::LabelRole);
        const QLayoutItem* field = form.itemAt(row, QFormLayout::FieldRole);
        // Only a QLabel caption beside a field widget gets it as buddy; rows with a layout as
        // field or a spanning item are left alone.
        if (auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr)
            if (field && field->widget()) label->setBuddy(field->widget());
    }
}

// True for line edits, spin boxes, both text edit kinds, editable combo boxes and item views that
// let several items be selected; false for anything else, including null.
bool FocusWidgets::selectsAllItself(const QWidget* control) {
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->isEditable();
    if (const auto* list = qobject_cast<const QAbstractItemView*>(control))
        return list->selectionMode() == QAbstractItemView::ExtendedSelection ||
               list->selectionMode() == QAbstractItemView::MultiSelection;
    return false;
}
