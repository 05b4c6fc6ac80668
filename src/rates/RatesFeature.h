#pragma once

#include <functional>
#include <memory>

class Clock;
class CurrencyConverter;
class ExchangeRates;
class Options;
class QString;
class StatusLine;
class UserPrompt;

// The Curs tab's logic put into the program: the exchange table (read at the first paint and
// written at exit by the program's steps) and the converter on its selected row.
class RatesFeature {
public:
    struct Services {
        Clock& clock;
        StatusLine& status;
        Options& options;
        UserPrompt& prompt;
    };

    explicit RatesFeature(const Services& services);
    ~RatesFeature();

    ExchangeRates& rates() { return *exchangeRates; }
    CurrencyConverter& converter() { return *currencyConverter; }
    // How an exported workbook is opened; the window gives the desktop's way.
    void setDocumentOpener(std::function<bool(const QString&)> opener);

private:
    std::function<bool(const QString&)> openDocument;
    std::unique_ptr<ExchangeRates> exchangeRates;
    std::unique_ptr<CurrencyConverter> currencyConverter;
};
