#include "weather/widgets/WeatherWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/widgets/TabWidgets.h"
#include "settings/Options.h"
#include "weather/WeatherFeature.h"
#include "weather/widgets/WeatherPage.h"

#include <QTabWidget>

void WeatherWidgets::attach(PageHost& window, const WeatherWidgets::Parts& parts) {
    QTabWidget* notebook = window.leftNotebook();
    window.buildLater([&window, parts, notebook] {
        auto* page = new WeatherPage(parts.weather->forecaster());
        TabWidgets::replacePage(*notebook,
                                notebook->findChild<QWidget*>(QStringLiteral("TabSheet2")), page);
        page->showChoices();
        QObject::connect(&parts.options, &Options::changed, page, [page](const QString& key) {
            if (key == OptionKey("town").name() || key == OptionKey("daysw").name())
                page->showChoices();
        });
        window.languages().add(LanguageSwitch::Area::WeatherDays,
                               [page](Language language) { page->showDays(language); });
    });
    window.hideTabWithOption("TabSheet2", "hidewheather");
    window.languages().add(LanguageSwitch::Area::Weather, WeatherPage::languageTexts());
}
