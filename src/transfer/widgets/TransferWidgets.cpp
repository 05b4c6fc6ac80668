#include "transfer/widgets/TransferWidgets.h"

#include "app/CorvexCore.h"
#include "app/widgets/MainWindow.h"
#include "settings/Options.h"
#include "settings/widgets/LanguageWidgets.h"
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

const TextPair exportCaption{QStringLiteral("Export Settings"), QStringLiteral("Exporta setarile")};

constexpr ControlText revealTexts[] = {
    {"TabSheet16", "Export Settings", "Exporta setarile"},
    {"ButtonExportSettings", "Export Settings...", "Exporta setarile..."},
};

} // namespace

void TransferWidgets::attach(MainWindow& window, CorvexCore& core) {
    window.languages().add(LanguageSwitch::Area::About, ExportPage::texts());
    window.languages().add(LanguageSwitch::Area::About, revealTexts);
    window.buildLater([&window, &core] {
        QTabWidget* about = window.aboutNotebook();
        auto* page = new ExportPage(core.transfer->exporter(), about);
        about->setTabVisible(about->addTab(page, exportCaption.english), false);

        // The page's tab is not shown until asked for.
        QWidget* aboutTab = about->parentWidget();
        auto* reveal = new QPushButton(QStringLiteral("Export Settings..."), aboutTab);
        reveal->setObjectName(QStringLiteral("ButtonExportSettings"));
        if (auto* layout = qobject_cast<QBoxLayout*>(aboutTab->layout()))
            layout->addWidget(reveal, 0, Qt::AlignLeft);
        QObject::connect(reveal, &QPushButton::clicked, page, [about, page] {
            about->setTabVisible(about->indexOf(page), true);
            about->setCurrentWidget(page);
        });
    });

    core.transfer->setTargetChooser([&window, &core](const QString& proposedName) {
        return QFileDialog::getSaveFileName(
            &window, exportCaption.in(interfaceLanguage(core.options)),
            QDir::home().filePath(proposedName), QStringLiteral("*.htm"));
    });
    window.addDialog(QStringLiteral("TForm28"), [&window, &core] {
        return new ImportDialog(core.transfer->importer(), core.options, &window);
    });
    // The dialog made for a request opens for it; once made, it answers the requests itself.
    QObject::connect(
        &core.transfer->importer(), &SettingsImport::showRequested, &window, [&window] {
            bool made = false;
            auto* dialog = window.dialog<ImportDialog>(QStringLiteral("TForm28"), &made);
            if (made) dialog->present();
        });
}
