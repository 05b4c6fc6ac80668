#pragma once

#include <QSet>
#include <QWidget>

class CurrencyConverter;
class ExchangeRates;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The Curs tab: the exchange grid `DBGrid1` with its Update button, the converter's three
// boxes and "To Excel". It shows the logic's state and hands every user action to it.
class CursPage : public QWidget {
    Q_OBJECT
public:
    // The narrowest each column may be; a column is as wide as its widest cell.
    static constexpr int columnWidths[] = {98, 30, 38, 43, 43};

    CursPage(ExchangeRates& rates, CurrencyConverter& converter, QWidget* parent = nullptr);

    QTableWidget* grid() const { return table; }
    QLineEdit* box(int index) const { return boxes[index]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void buildConverter();
    void showTable();
    void showSelection(int row);
    // `UnHide`: titles, row indicator, resizable columns and lines, once there is a table.
    void showGridFrame(bool shown);
    // Focus and keys of the converter box at `index`.
    void boxEvent(int index, QEvent* event);

    ExchangeRates& rates;
    CurrencyConverter& converter;
    QTableWidget* table = nullptr;
    QLineEdit* boxes[3] = {};
    // The keys pressed in each box and not yet released there.
    QSet<int> keysDown[3];
};
