/*
 * Keeps three amount texts in step. Currency times the selected row's rate gives lei, lei plus VAT
 * gives lei with VAT, and the conversions also run back. Each reaction reads one box's text,
 * converts it, and writes through write(), which emits textWritten and then runs the written box's
 * own reaction. A depth counter bounds these chains. Unreadable input is reported through the
 * prompt in the interface language.
 */
#include "rates/CurrencyConverter.h"

#include "common/TextPair.h"
#include "common/UserPrompt.h"
#include "rates/ExchangeRates.h"
#include "settings/Options.h"

#include <cmath>

namespace {

// Rewrites feed back through the boxes; rounding settles them within a few rounds, and this
// stops a pathological amount from running on.
constexpr int maxChainDepth = 1000;

std::optional<double> readAmount(const QString& text, const QLocale& locale) {
    QLocale strict = locale;
    // Group separators are refused, so "1,234" fails in a locale that groups with ',' rather than
    // reading as 1234. Infinities and NaN are refused as well.
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool isMark(QChar c) {
    return c.isDigit() || c == u',' || c == u'.';
}

} // namespace

CurrencyConverter::CurrencyConverter(Services services, QObject* parent)
    : QObject(parent)
    , services(std::move(services)) {}

bool CurrencyConverter::IsNumericText(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar first = text.at(0);
    // A sign counts only in first place and only before at least one mark. So "-" fails and "-5"
    // passes, while "1e5" fails.
    if (text.size() == 1) return isMark(first);
    if (!isMark(first) && first != u'+' && first != u'-') return false;
    return std::all_of(text.begin() + 1, text.end(), isMark);
}

QString CurrencyConverter::ClearDigit(const QString& text, const QLocale& locale) {
    QString pointed = text;
    pointed.replace(u',', u'.');
    return readAmount(pointed, locale) ? pointed : text;
}

// A negative amount rounds as its positive mirror, so that the way to VAT and the way back
// meet again whatever the sign.
double CurrencyConverter::Rounder(double value, int decimals) {
    if (value < 0) return -Rounder(-value, decimals);
    const double factor = std::pow(10.0, decimals);
    // Halves round away from zero: 2.5 at 0 decimals is trunc(3.0) = 3, and -2.5 mirrors to -3.
    return std::trunc(value * factor + 0.5) / factor;
}

QString CurrencyConverter::formatAmount(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // Negative zero becomes zero, so "-0" is never written.
    return plain.toString(value == 0 ? 0.0 : value, 'g', 15);
}

std::optional<double> CurrencyConverter::rate() const {
    const int row = services.rates.selectedRow();
    // selectedRow is -1 when the table is empty, so this bounds check also covers the empty table.
    if (row < 0 || row >= services.rates.rows().size()) return std::nullopt;
    const QString ron = services.rates.rows()[row].ron;
    const std::optional<double> value =
        readAmount(ClearDigit(ron, services.locale), services.locale);
    // A rate of 0 is a page that did not read, not a currency worth nothing.
    if (!value || *value == 0) return std::nullopt;
    return value;
}

std::optional<double> CurrencyConverter::readReported(const QString& text) {
    const std::optional<double> value = readAmount(text, services.locale);
    if (!value) {
        const TextPair message{QStringLiteral("'%1' is not a valid floating point value").arg(text),
                               QStringLiteral("'%1' nu este o valoare numerica valida").arg(text)};
        services.prompt.showError(message.in(interfaceLanguage(services.options)));
    }
    return value;
}

// No table, no row, or a rate that does not read: the user is told there is no rate, never
// what the missing rate's text failed to read as.
std::optional<double> CurrencyConverter::readRateReported() {
    if (const std::optional<double> value = rate()) return value;
    const TextPair message{QStringLiteral("There is no exchange rate to convert with."),
                           QStringLiteral("Nu exista un curs valutar pentru conversie.")};
    services.prompt.showError(message.in(interfaceLanguage(services.options)));
    return std::nullopt;
}

void CurrencyConverter::write(Box box, double value) {
    write(box, formatAmount(value, services.locale));
}

void CurrencyConverter::write(Box box, const QString& text) {
    if (texts[index(box)] == text) return;
    texts[index(box)] = text;
    Q_EMIT textWritten(box, text);
    // The box already holds its new text and the widget has been told before the cap is checked,
    // so a capped chain only stops reacting.
    if (depth >= maxChainDepth) return;
    ++depth;
    changed(box);
    --depth;
}

void CurrencyConverter::typed(Box box, const QString& text) {
    if (texts[index(box)] == text) return;
    texts[index(box)] = text;
    changed(box);
}

void CurrencyConverter::changed(Box box) {
    switch (box) {
    case Box::Currency:
        return;
    case Box::Lei: {
        const QString lei = text(Box::Lei);
        // While the lei box has focus, its typing does not reach the VAT box. Leaving the box runs
        // this reaction once.
        if (leiFocused || !IsNumericText(lei)) return;
        // 100 lei becomes 119 with VAT. Writing it runs the VAT reaction, which computes 100
        // again, and the chain ends because the text is unchanged.
        if (const auto x = readReported(lei)) write(Box::LeiWithVat, Rounder(*x + *x * vatRate, 2));
        return;
    }
    case Box::LeiWithVat: {
        const QString withVat = text(Box::LeiWithVat);
        if (!IsNumericText(withVat)) return;
        // The way back rounds half to even, unlike the way to VAT.
        if (const auto y = readReported(withVat))
            write(Box::Lei, std::nearbyint(*y / (1 + vatRate) * 100) / 100);
        return;
    }
    }
}

void CurrencyConverter::keyReleased(Box box) {
    switch (box) {
    case Box::Currency:
        if (!services.rates.rows().isEmpty()) TouchCurrency();
        return;
    case Box::Lei:
    case Box::LeiWithVat:
        // Keys in either lei box convert the lei box into currency. This path reports unreadable
        // text and a missing rate.
        currencyFromLei();
        return;
    }
}

void CurrencyConverter::currencyFromLei() {
    const QString lei = text(Box::Lei);
    if (!IsNumericText(lei)) return;
    const std::optional<double> x = readReported(lei);
    if (!x) return;
    if (const auto r = readRateReported()) write(Box::Currency, Rounder(*x / *r, 2));
}

void CurrencyConverter::leiFocusEntered() {
    leiFocused = true;
}

void CurrencyConverter::leiFocusLeft() {
    leiFocused = false;
    changed(Box::Lei);
}

void CurrencyConverter::TouchCurrency() {
    const QString amount = text(Box::Currency);
    // An empty currency box sets lei to "0". The lei reaction carries that on to the VAT box
    // unless the lei box has focus.
    if (amount.isEmpty()) return write(Box::Lei, QStringLiteral("0"));
    if (!IsNumericText(amount)) return;
    const std::optional<double> r = rate();
    const std::optional<double> value = readAmount(amount, services.locale);
    if (r && value) write(Box::Lei, Rounder(*r * *value, 2));
}

void CurrencyConverter::gridWheelTurned() {
    // Turns that arrive while a conversion is pending are dropped, so a burst of turns converts
    // once, a delay after its first turn.
    if (wheelTimer && wheelTimer->isActive()) return;
    wheelTimer = services.clock.after(wheelDelayMilliseconds, [this] { TouchCurrency(); });
}
