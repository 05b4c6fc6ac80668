/*
 * Puts the TV guide into the main window. Its page replaces the "TabSheet10" tab of the left
 * notebook, and the guide's search and browser hooks go to the search dialog and the desktop. The
 * channel dialog is registered as "TForm13" and opened by the page's Button21. The tab's
 * visibility follows the "hidetv" option, the page joins the TV guide language area, and then the
 * download widgets are attached.
 */
#include "tvguide/TvGuideWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "common/TabWidgets.h"
#include "settings/LanguageWidgets.h"
#include "tvguide/ChannelSelectionDialog.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvGuidePage.h"
#include "tvguide/TvSearchDialog.h"
#include "tvguide/TvStore.h"
#include "tvguide/TvUpdateWidgets.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>

void TvGuideWidgets::attach(MainWindow& window, CorvexCore& core) {
    TvGuideFeature& feature = *core.tvGuide;
    QTabWidget* notebook = window.leftNotebook();
    auto* page = new TvGuidePage(feature.guide(), feature.store());
    TabWidgets::replacePage(*notebook, notebook->findChild<QWidget*>(QStringLiteral("TabSheet10")),
                            page);

    TvGuide::Hooks& hooks = feature.guide().hooks();
    hooks.askSearchText = [page] { return TvSearchDialog::ask(page); };
    hooks.openUrl = [](const QUrl& address) { return QDesktopServices::openUrl(address); };

    // The factory captures the window, the feature and the core by reference, so all three must
    // outlive the dialog. Closing the dialog refills the tab's channel list.
    window.addDialog(QStringLiteral("TForm13"), [&window, &feature, &core] {
        return new ChannelSelectionDialog(
            feature.store().channels(), feature.channelSelection(),
            [&feature] { feature.guide().FillCombobox1(); },
            [&core] { return interfaceLanguage(core.options); }, &window);
    });
    QObject::connect(page->button("Button21"), &QPushButton::clicked, &window, [&window] {
        window.dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"))->present();
    });

    const auto hideTab = [notebook, page](bool hidden) {
        notebook->setTabVisible(notebook->indexOf(page), !hidden);
    };
    // Applied here from the stored value. The connection below follows later changes of the
    // "hidetv" key only.
    hideTab(core.options.flag(QStringLiteral("hidetv")));
    QObject::connect(&core.options, &Options::changed, page,
                     [hideTab](const QString& key, const QVariant& value) {
                         if (key == QLatin1String("hidetv")) hideTab(value.toBool());
                     });
    window.languages().add(LanguageSwitch::Area::TvGuide, TvGuidePage::languageTexts());
    window.languages().add(LanguageSwitch::Area::TvGuide,
                           [page](Language language) { page->setLanguage(language); });
    TvUpdateWidgets::attach(window, core, *page);
}
