#include "weather/WeatherWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "common/TabWidgets.h"
#include "settings/LanguageWidgets.h"
#include "weather/WeatherFeature.h"
#include "weather/WeatherPage.h"

#include <QTabWidget>

void WeatherWidgets::attach(MainWindow& window, CorvexCore& core) {
    QTabWidget* notebook = window.leftNotebook();
    auto* page = new WeatherPage(core.weather->forecaster());
    TabWidgets::replacePage(*notebook, notebook->findChild<QWidget*>(QStringLiteral("TabSheet2")),
                            page);

    const auto hideTab = [&window, notebook, page](bool hidden) {
        notebook->setTabVisible(notebook->indexOf(page), !hidden);
        window.update();
    };
    page->showChoices();
    hideTab(core.options.flag(QStringLiteral("hidewheather")));
    QObject::connect(&core.options, &Options::changed, page,
                     [page, hideTab](const QString& key, const QVariant& value) {
                         if (key == QLatin1String("hidewheather"))
                             hideTab(value.toBool());
                         else if (key == QLatin1String("town") || key == QLatin1String("daysw"))
                             page->showChoices();
                     });
    window.languages().add(LanguageSwitch::Area::WeatherDays,
                           [page](Language language) { page->showDays(language); });
    window.languages().add(LanguageSwitch::Area::Weather, WeatherPage::languageTexts());
}
