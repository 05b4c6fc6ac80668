#pragma once

#include "common/Clock.h"

#include <QLocale>
#include <QObject>
#include <optional>

class ExchangeRates;
class Options;
class UserPrompt;

// The converter below the exchange grid: an amount in the selected row's currency, in lei,
// and in lei with VAT. Each box reacts to a change of its text and to a key release as the
// three edit boxes did; every write into a box is a change of that box unless it writes the
// text the box already holds, which is what ends the chains of reactions.
class CurrencyConverter : public QObject {
    Q_OBJECT
public:
    enum class Box { Currency, Lei, LeiWithVat };
    static constexpr double vatRate = 0.19;
    static constexpr int wheelDelayMilliseconds = 250;

    struct Services {
        ExchangeRates& rates;
        Clock& clock;
        UserPrompt& prompt;
        Options& options;
        QLocale locale = QLocale::system();
    };

    explicit CurrencyConverter(Services services, QObject* parent = nullptr);

    QString text(Box box) const { return texts[index(box)]; }

    // The user changed a box's text (typing, pasting, cutting).
    void typed(Box box, const QString& text);
    // A key came up in a box.
    void keyReleased(Box box);
    // The lei box took or lost the keyboard focus.
    void leiFocusEntered();
    void leiFocusLeft();

    // Currency box to lei box at the selected row's rate; silent when anything does not read.
    void TouchCurrency();
    // A grid cell clicked, a key released in the grid, a grid column moved.
    void gridTouched() { TouchCurrency(); }
    // The mouse wheel turned over the grid: one conversion, a moment after the first turn.
    void gridWheelTurned();

    static bool IsNumericText(const QString& text);
    // The text with ',' read as the decimal point when it then reads as a number.
    static QString ClearDigit(const QString& text, const QLocale& locale);
    static double Rounder(double value, int decimals);
    // The shortest general form, up to 15 significant digits, no digit grouping.
    static QString formatAmount(double value, const QLocale& locale);

Q_SIGNALS:
    // The converter wrote into a box: the widget shows the new text.
    void textWritten(CurrencyConverter::Box box, const QString& text);

private:
    static int index(Box box) { return static_cast<int>(box); }
    void write(Box box, double value);
    void write(Box box, const QString& text);
    void changed(Box box);
    // The selected row's rate; nothing when there is none or it reads as no rate (0 included).
    std::optional<double> rate() const;
    // The amount typed in a box; a text that fails is reported, as the Lei and VAT
    // reactions do.
    std::optional<double> readReported(const QString& text);
    std::optional<double> readRateReported();
    void currencyFromLei();

    Services services;
    QString texts[3];
    bool leiFocused = false;
    int depth = 0;
    TimerHandle wheelTimer;
};
