#include "weather/widgets/WeatherWidgets.h"

#include "app/CorvexCore.h"
#include "app/widgets/MainWindow.h"
#include "common/widgets/TabWidgets.h"
#include "settings/OptionKey.h"
#include "settings/widgets/LanguageWidgets.h"
#include "weather/WeatherFeature.h"
#include "weather/widgets/WeatherPage.h"

#include <QTabWidget>

void WeatherWidgets::attach(MainWindow& window, CorvexCore& core) {
    QTabWidget* notebook = window.leftNotebook();
    window.buildLater([&window, &core, notebook] {
        auto* page = new WeatherPage(core.weather->forecaster());
        TabWidgets::replacePage(*notebook,
                                notebook->findChild<QWidget*>(QStringLiteral("TabSheet2")), page);
        page->showChoices();
        QObject::connect(&core.options, &Options::changed, page, [page](const QString& key) {
            if (key == OptionKey("town").name() || key == OptionKey("daysw").name())
                page->showChoices();
        });
        window.languages().add(LanguageSwitch::Area::WeatherDays,
                               [page](Language language) { page->showDays(language); });
    });
    window.hideTabWithOption("TabSheet2", "hidewheather");
    window.languages().add(LanguageSwitch::Area::Weather, WeatherPage::languageTexts());
}
