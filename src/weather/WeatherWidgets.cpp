#include "weather/WeatherWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "weather/WeatherFeature.h"
#include "weather/WeatherPage.h"

#include <QTabWidget>

namespace {

const TextPair tabTitle{QStringLiteral("Weather"), QStringLiteral("Vremea")};

} // namespace

void WeatherWidgets::attach(MainWindow& window, CorvexCore& core) {
    QTabWidget* notebook = window.leftNotebook();
    QWidget* placeholder = notebook->findChild<QWidget*>(QStringLiteral("TabSheet2"));
    const int tab = notebook->indexOf(placeholder);
    auto* page = new WeatherPage(core.weather->forecaster());
    notebook->removeTab(tab);
    delete placeholder;
    notebook->insertTab(tab, page, tabTitle.english);

    const auto applyLanguage = [notebook, page, &core] {
        const Language language = interfaceLanguage(core.options);
        page->applyLanguage(language);
        notebook->setTabText(notebook->indexOf(page), tabTitle.in(language));
    };
    const auto hideTab = [&window, notebook, page](bool hidden) {
        notebook->setTabVisible(notebook->indexOf(page), !hidden);
        window.update();
    };
    applyLanguage();
    page->showChoices();
    hideTab(core.options.flag(QStringLiteral("hidewheather")));
    QObject::connect(&core.options, &Options::changed, page,
                     [page, applyLanguage, hideTab](const QString& key, const QVariant& value) {
                         if (key == QLatin1String("radiogroup1"))
                             applyLanguage();
                         else if (key == QLatin1String("hidewheather"))
                             hideTab(value.toBool());
                         else if (key == QLatin1String("town") || key == QLatin1String("daysw"))
                             page->showChoices();
                     });
}
