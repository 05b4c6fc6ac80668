/*
 * Places the transfer feature into the main window. It registers the export page's and reveal
 * button's texts with the About language area and builds the export page later as a hidden tab. It
 * gives the export a save-file dialog for choosing where to write. It also registers the import
 * dialog, which is only made when first requested. The lambdas copy `parts`, so the
 * TransferFeature it points to and the Options it refers to must outlive them.
 */
#include "transfer/widgets/TransferWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "settings/Options.h"
#include "transfer/SettingsImport.h"
#include "transfer/TransferFeature.h"
#include "transfer/widgets/ExportPage.h"
#include "transfer/widgets/ImportDialog.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Used both as the tab's English title and as the save dialog's caption in the current language.
const TextPair exportCaption{QStringLiteral("Export Settings"), QStringLiteral("Exporta setarile")};

constexpr ControlText revealTexts[] = {
    {"TabSheet16", "Export Settings", "Exporta setarile"},
    {"ButtonExportSettings", "Export Settings...", "Exporta setarile..."},
};

} // namespace

void TransferWidgets::attach(PageHost& window, const TransferWidgets::Parts& parts) {
    window.languages().add(LanguageSwitch::Area::About, ExportPage::texts());
    window.languages().add(LanguageSwitch::Area::About, revealTexts);
    // Deferred until the About notebook exists; the window and a copy of the parts are captured
    // for then.
    window.buildLater([&window, parts] {
        QTabWidget* about = window.aboutNotebook();
        auto* page = new ExportPage(parts.transfer->exporter(), about);
        // Added hidden; the reveal button shows it, and nothing here hides it again.
        about->setTabVisible(about->addTab(page, exportCaption.english), false);

        // The page's tab is not shown until asked for.
        QWidget* aboutTab = about->parentWidget();
        auto* reveal = new QPushButton(QStringLiteral("Export Settings..."), aboutTab);
        reveal->setObjectName(QStringLiteral("ButtonExportSettings"));
        // The button goes into the About tab's layout only when that layout is a box layout.
        if (auto* layout = qobject_cast<QBoxLayout*>(aboutTab->layout()))
            layout->addWidget(reveal, 0, Qt::AlignLeft);
        // The page is the context object, so the connection ends with the page.
        QObject::connect(reveal, &QPushButton::clicked, page, [about, page] {
            about->setTabVisible(about->indexOf(page), true);
            about->setCurrentWidget(page);
        });
    });

    parts.transfer->setTargetChooser([&window, parts](const QString& proposedName) {
        // Proposes the name in the home folder with an *.htm filter; a cancelled dialog returns an
        // empty string.
        return QFileDialog::getSaveFileName(
            &window, exportCaption.in(interfaceLanguage(parts.options)),
            QDir::home().filePath(proposedName), QStringLiteral("*.htm"));
    });
    window.addDialog(QStringLiteral("TForm28"), [&window, parts] {
        return new ImportDialog(parts.transfer->importer(), parts.options, &window);
    });
    // The dialog made for a request opens for it; once made, it answers the requests itself.
    QObject::connect(
        &parts.transfer->importer(), &SettingsImport::showRequested, &window, [&window] {
            // `made` is true only when this call created the dialog. Only then does it present
            // here, because a dialog made earlier presents itself through its own showRequested
            // connection.
            bool made = false;
            auto* dialog = window.dialog<ImportDialog>(QStringLiteral("TForm28"), &made);
            if (made) dialog->present();
        });
}
