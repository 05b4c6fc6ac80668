/*
 * Wires the rates feature into the window: it gives the feature a document opener that hands a
 * local path to the desktop, and defers replacing the left notebook's "TabSheet5" page with a
 * CursPage built from the feature's rates and converter. It also hides that tab under the
 * "hidecurs" option and registers the page's English and Romanian control texts for the Curs
 * language area.
 */
#include "rates/widgets/RatesWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/widgets/TabWidgets.h"
#include "rates/RatesFeature.h"
#include "rates/widgets/CursPage.h"

#include <QDesktopServices>
#include <QTabWidget>
#include <QUrl>

namespace {

// Each row gives a control name, its English text and its Romanian text; the grid's row is applied
// to its name rather than its caption.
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

void RatesWidgets::attach(PageHost& window, const RatesWidgets::Parts& parts) {
    QTabWidget* notebook = window.leftNotebook();
    parts.rates->setDocumentOpener(
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    window.buildLater([notebook, parts] {
        TabWidgets::replacePage(*notebook,
                                notebook->findChild<QWidget*>(QStringLiteral("TabSheet5")),
                                new CursPage(parts.rates->rates(), parts.rates->converter()));
    });

    window.hideTabWithOption("TabSheet5", "hidecurs");
    window.languages().add(LanguageSwitch::Area::Curs, pageTexts);
}
