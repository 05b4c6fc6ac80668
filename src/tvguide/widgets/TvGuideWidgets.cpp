/*
 * Wires the TV guide feature into the main window. It gives the guide a URL opener, registers the
 * channel selection dialog as TForm13, and puts off building the tab until the host runs
 * buildLater. That later step replaces the placeholder page TabSheet10 with a TvGuidePage, then
 * connects its Settings button, search prompt, language captions and download buttons. The fixed
 * captions and the tab's hide option are registered at once.
 */
#include "tvguide/widgets/TvGuideWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/widgets/TabWidgets.h"
#include "settings/Options.h"
#include "tvguide/TvGuide.h"
#include "tvguide/TvGuideFeature.h"
#include "tvguide/TvStore.h"
#include "tvguide/widgets/ChannelSelectionDialog.h"
#include "tvguide/widgets/TvGuidePage.h"
#include "tvguide/widgets/TvSearchDialog.h"
#include "tvguide/widgets/TvUpdateWidgets.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>

void TvGuideWidgets::attach(PageHost& window, const TvGuideWidgets::Parts& parts) {
    TvGuideFeature& feature = *parts.tvGuide;
    QTabWidget* notebook = window.leftNotebook();
    feature.guide().hooks().openUrl = [](const QUrl& address) {
        return QDesktopServices::openUrl(address);
    };
    // The factory captures parts by value, so the dialog reads the interface language each time it
    // asks. Its refill calls FillCombobox1.
    window.addDialog(QStringLiteral("TForm13"), [&window, &feature, parts] {
        return new ChannelSelectionDialog(
            feature.store().channels(), feature.channelSelection(),
            [&feature] { feature.guide().FillCombobox1(); },
            [parts] { return interfaceLanguage(parts.options); }, &window);
    });
    window.buildLater([&window, parts, &feature, notebook] {
        auto* page = new TvGuidePage(feature.guide(), feature.store());
        TabWidgets::replacePage(*notebook,
                                notebook->findChild<QWidget*>(QStringLiteral("TabSheet10")), page);
        // The search prompt is modal over the new page and returns nothing when cancelled.
        feature.guide().hooks().askSearchText = [page] { return TvSearchDialog::ask(page); };
        QObject::connect(page->button("Button21"), &QPushButton::clicked, &window, [&window] {
            // Settings opens the channel dialog through the host's TForm13 registration.
            window.dialog<ChannelSelectionDialog>(QStringLiteral("TForm13"))->present();
        });
        window.languages().add(LanguageSwitch::Area::TvGuide,
                               [page](Language language) { page->setLanguage(language); });
        TvUpdateWidgets::attachPage(window, parts, *page);
    });
    window.hideTabWithOption("TabSheet10", "hidetv");
    window.languages().add(LanguageSwitch::Area::TvGuide, TvGuidePage::languageTexts());
    TvUpdateWidgets::attach(window, parts);
}
