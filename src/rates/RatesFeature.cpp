#include "rates/RatesFeature.h"

#include "app/CorvexCore.h"
#include "rates/CurrencyConverter.h"
#include "rates/ExchangeRates.h"

RatesFeature::RatesFeature(CorvexCore& core)
    : openDocument([](const QString&) { return false; }) {
    exchangeRates = std::make_unique<ExchangeRates>(
        ExchangeRates::Services{core.clock, core.status, core.options, core.prompt,
                                [this](const QString& path) { return openDocument(path); }});
    currencyConverter = std::make_unique<CurrencyConverter>(
        CurrencyConverter::Services{*exchangeRates, core.clock, core.prompt, core.options});
    ProgramShell::Hooks& hooks = core.shell->featureHooks();
    hooks.loadExchangeTable = [this] { exchangeRates->loadToday(); };
    // The exchange table is written after the settings and the other features' files.
    hooks.saveAll = [this, saveBefore = hooks.saveAll](ProgramShell::Hooks::SaveRun run) {
        const bool before = saveBefore(run);
        if (!before && run == ProgramShell::Hooks::SaveRun::StopAtFirstRefusal) return false;
        return exchangeRates->saveAtExit() && before;
    };
}

RatesFeature::~RatesFeature() = default;

void RatesFeature::setDocumentOpener(std::function<bool(const QString&)> opener) {
    openDocument = std::move(opener);
}
