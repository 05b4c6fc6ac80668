/*
 * Puts the Curs page into the left notebook in place of the placeholder tab, gives the rates the
 * desktop's file opener, ties the tab's visibility to the "hidecurs" option and registers the
 * page's texts with the language switch.
 */
#include "rates/RatesWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "rates/CursPage.h"
#include "rates/RatesFeature.h"
#include "settings/LanguageWidgets.h"

#include <QDesktopServices>
#include <QTabWidget>
#include <QUrl>

namespace {

// Each entry: an object name on the page, its English text, then its Romanian text.
constexpr ControlText pageTexts[] = {
    {"Label15", "Current exchange rates (source: Romanian National Bank)",
     "Cursul curent (sursa: Banca Nationala Romana)"},
    {"Button8", "Update", "Actual."},
    {"LabeledEdit1Label", "Currency", "Valuta"},
    {"LabeledEdit2Label", "RON", "Lei Noi"},
    {"LabeledEdit3Label", "RON+VAT", "Lei Noi + TVA"},
    {"Button30", "To Excel", "In Excel"},
    {"DBGrid1", "Exchange rates", "Cursul valutar", TextTarget::Name},
};

} // namespace

void RatesWidgets::attach(MainWindow& window, CorvexCore& core) {
    QTabWidget* notebook = window.leftNotebook();
    QWidget* placeholder = notebook->findChild<QWidget*>(QStringLiteral("TabSheet5"));
    const int tab = notebook->indexOf(placeholder);
    auto* page = new CursPage(core.rates->rates(), core.rates->converter());
    // The page takes the placeholder's index, so the tab order stays; if no placeholder is found
    // the index is -1 and the page is appended.
    notebook->removeTab(tab);
    delete placeholder;
    notebook->insertTab(tab, page, QStringLiteral("Curs"));
    core.rates->setDocumentOpener(
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });

    const auto hideTab = [notebook, page](bool hidden) {
        // The index is looked up at each call rather than kept from insertion.
        notebook->setTabVisible(notebook->indexOf(page), !hidden);
    };
    hideTab(core.options.flag(QStringLiteral("hidecurs")));
    // The page is the context, so the handler ends with the page.
    QObject::connect(&core.options, &Options::changed, page,
                     [hideTab](const QString& key, const QVariant& value) {
                         if (key == QLatin1String("hidecurs")) hideTab(value.toBool());
                     });
    window.languages().add(LanguageSwitch::Area::Curs, pageTexts);
}
