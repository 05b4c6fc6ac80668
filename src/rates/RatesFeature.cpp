/*
 * Builds the rates table and the converter on it, and sends the table's workbook opening through
 * an opener that can be replaced later.
 */
#include "rates/RatesFeature.h"

#include "rates/CurrencyConverter.h"
#include "rates/ExchangeRates.h"

RatesFeature::RatesFeature(const Services& services)
    : openDocument([](const QString&) { return false; }) {
    exchangeRates = std::make_unique<ExchangeRates>(
        ExchangeRates::Services{services.clock, services.status, services.options, services.prompt,
                                [this](const QString& path) { return openDocument(path); }});
    currencyConverter = std::make_unique<CurrencyConverter>(CurrencyConverter::Services{
        *exchangeRates, services.clock, services.prompt, services.options});
}

RatesFeature::~RatesFeature() = default;

void RatesFeature::setDocumentOpener(std::function<bool(const QString&)> opener) {
    openDocument = std::move(opener);
}
