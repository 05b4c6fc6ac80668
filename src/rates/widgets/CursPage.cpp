/*
 * Builds the Curs tab's widgets and wires them both ways: user actions go to ExchangeRates and
 * CurrencyConverter, and their signals redraw the grid, its selection and the three boxes. Labels
 * and buttons get no text here; their object names are those RatesWidgets registers with the
 * language switch. One event filter on the grid, its viewport and each box turns key releases,
 * wheel turns and focus changes into converter calls, and keysDown records per box which presses
 * it saw.
 */
#include "rates/widgets/CursPage.h"

#include "rates/CurrencyConverter.h"
#include "rates/ExchangeRates.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWheelEvent>

namespace {

using Box = CurrencyConverter::Box;
// Index i of boxes holds the box for boxOrder[i]; textWritten indexes boxes by the Box value, so
// this order must follow Box's numbering.
constexpr Box boxOrder[] = {Box::Currency, Box::Lei, Box::LeiWithVat};

// The focus went to another window, not to another control of this one.
bool focusStaysInWindow(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

CursPage::CursPage(ExchangeRates& rates, CurrencyConverter& converter, QWidget* parent)
    : QWidget(parent)
    , rates(rates)
    , converter(converter) {
    // The same name as the placeholder tab RatesWidgets replaces.
    setObjectName(QStringLiteral("TabSheet5"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("Label15"));
    title->setWordWrap(true);
    auto* update = new QPushButton(this);
    update->setObjectName(QStringLiteral("Button8"));
    heading->addWidget(title, 1);
    heading->addWidget(update);
    layout->addLayout(heading);
    // buildGrid sets table, which the next line adds; buildConverter then appends its row below
    // the grid.
    buildGrid();
    layout->addWidget(table, 1);
    buildConverter();
    connect(update, &QPushButton::clicked, &rates, &ExchangeRates::Button8Click);
    connect(&rates, &ExchangeRates::tableChanged, this, &CursPage::showTable);
    connect(&rates, &ExchangeRates::selectionChanged, this, &CursPage::showSelection);
    // Shows the rows and selection the rates already hold, without waiting for tableChanged.
    showTable();
}

void CursPage::buildGrid() {
    // One column per entry of columnWidths, five like a row's fields.
    table = new QTableWidget(0, int(std::size(columnWidths)), this);
    table->setObjectName(QStringLiteral("DBGrid1"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setHorizontalHeaderLabels(ExchangeTable::columnTitles());
    table->horizontalHeader()->setSectionsMovable(true);
    // Key releases reach the table itself, but wheel events go to the viewport, so both are
    // filtered.
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    connect(table, &QTableWidget::currentCellChanged, this,
            [this](int row) { rates.selectRow(row); });
    connect(table, &QTableWidget::cellClicked, this, [this] { converter.gridTouched(); });
    connect(table->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { converter.gridTouched(); });
}

void CursPage::buildConverter() {
    auto* row = new QHBoxLayout;
    const char* const names[] = {"LabeledEdit1", "LabeledEdit2", "LabeledEdit3"};
    for (int index = 0; index < 3; ++index) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(names[index]) + QStringLiteral("Label"));
        boxes[index] = new QLineEdit(this);
        boxes[index]->setObjectName(QString::fromLatin1(names[index]));
        label->setBuddy(boxes[index]);
        boxes[index]->installEventFilter(this);
        column->addWidget(label);
        column->addWidget(boxes[index]);
        row->addLayout(column);
        const Box box = boxOrder[index];
        // textEdited fires only on user edits, not on setText, so the converter's own writes do
        // not return to it as typing.
        connect(boxes[index], &QLineEdit::textEdited, this,
                [this, box](const QString& text) { converter.typed(box, text); });
    }
    auto* toExcel = new QPushButton(this);
    toExcel->setObjectName(QStringLiteral("Button30"));
    row->addWidget(toExcel, 0, Qt::AlignBottom);
    // layout() is the QVBoxLayout the constructor made, so it must exist before this call.
    static_cast<QBoxLayout*>(layout())->addLayout(row);
    connect(toExcel, &QPushButton::clicked, &rates, &ExchangeRates::Button30Click);
    connect(&converter, &CurrencyConverter::textWritten, this,
            [this](Box box, const QString& text) {
                QLineEdit* edit = boxes[static_cast<int>(box)];
                // A write while the user types keeps the caret where it was.
                const int caret = edit->cursorPosition();
                edit->setText(text);
                // E.g. caret at 3 and new text "12": the caret goes to 2. Without focus the caret
                // stays at the end, where setText puts it.
                if (edit->hasFocus()) edit->setCursorPosition(std::min(caret, int(text.size())));
            });
}

void CursPage::showTable() {
    const QList<ExchangeRow>& rows = rates.rows();
    // Every cell is replaced, the table taking ownership of each new item.
    table->setRowCount(int(rows.size()));
    for (int index = 0; index < rows.size(); ++index) {
        const ExchangeRow& row = rows[index];
        const QString cells[] = {row.currency, row.code, row.rol, row.ron, row.dif};
        for (int column = 0; column < 5; ++column)
            table->setItem(index, column, new QTableWidgetItem(cells[column]));
    }
    showGridFrame(rates.gridShown());
    // The designed widths, widened where a cell or a title needs more in this font.
    for (int column = 0; column < int(std::size(columnWidths)); ++column) {
        // Measured after showGridFrame, so a title counts only while the header shows; e.g. a
        // column needing 45 pixels gets 45, one needing 20 keeps its minimum of 30.
        table->resizeColumnToContents(column);
        table->setColumnWidth(column, std::max(columnWidths[column], table->columnWidth(column)));
    }
    // Rebuilding may move the grid's current cell, so the selected row is set again.
    showSelection(rates.selectedRow());
}

void CursPage::showSelection(int row) {
    // Moving the current cell emits currentCellChanged and so calls rates.selectRow; the check
    // skips that when the grid is already on the row, and -1 leaves the grid as it is. The current
    // column is kept, or 0 when there is none.
    if (row >= 0 && row != table->currentRow())
        table->setCurrentCell(row, table->currentColumn() < 0 ? 0 : table->currentColumn());
}

void CursPage::showGridFrame(bool shown) {
    table->horizontalHeader()->setVisible(shown);
    table->verticalHeader()->setVisible(shown);
    table->setShowGrid(shown);
    // Columns can be dragged wider only while the frame shows.
    table->horizontalHeader()->setSectionResizeMode(shown ? QHeaderView::Interactive
                                                          : QHeaderView::Fixed);
}

bool CursPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table && event->type() == QEvent::KeyRelease) {
        // Any key released on the grid counts as touching it.
        converter.gridTouched();
    } else if (watched == table->viewport() && event->type() == QEvent::Wheel) {
        // The wheel steps through the rows, as the grid's own cursor keys do.
        const int step = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? -1 : 1;
        // Up (positive y) steps back one row; down, and a turn with no vertical part, step
        // forward. Clamping keeps row 0 on an up turn, and with no current row (-1) either way
        // lands on 0.
        if (table->rowCount() > 0)
            table->setCurrentCell(std::clamp(table->currentRow() + step, 0, table->rowCount() - 1),
                                  std::max(table->currentColumn(), 0));
        converter.gridWheelTurned();
        // Consumed, so the view does not scroll as well.
        return true;
    }
    for (int index = 0; index < 3; ++index)
        if (watched == boxes[index]) boxEvent(index, event);
    // Box events are passed on, not consumed, so the boxes still handle their own keys and focus.
    return QWidget::eventFilter(watched, event);
}

void CursPage::boxEvent(int index, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        // Only the lei box (index 1) reports focus to the converter.
        if (index == 1) converter.leiFocusEntered();
        return;
    case QEvent::FocusOut:
        // Keys pressed before the focus went come up elsewhere.
        keysDown[index].clear();
        // A message box, a menu or another program taking the keyboard is no move away from
        // the box: its reaction would open the message box again behind the first.
        if (index == 1 && !focusStaysInWindow(static_cast<QFocusEvent*>(event)->reason()))
            converter.leiFocusLeft();
        return;
    case QEvent::KeyPress:
        keysDown[index].insert(static_cast<QKeyEvent*>(event)->key());
        return;
    case QEvent::KeyRelease: {
        // The release of the key that closed a message box comes here without its press.
        auto* key = static_cast<QKeyEvent*>(event);
        // remove is true only when this box saw the press; auto-repeat releases are skipped, so a
        // held key reports once, on its real release.
        if (!key->isAutoRepeat() && keysDown[index].remove(key->key()))
            converter.keyReleased(boxOrder[index]);
        return;
    }
    default:
        return;
    }
}
