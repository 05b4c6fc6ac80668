/*
 * Wires the online feature into the main window. The news and FAQ pages replace their placeholder
 * tabs and hand fetch clicks to the news panel, whose signals fill them back. Two buttons fold the
 * panel, and each fold maps the panel's designed widths onto the window's real ones, hiding the
 * right notebook and moving the window. The Update page is built later into the About notebook and
 * brought to front when a new version is found. The language switch relabels the controls, and the
 * fold buttons through a callback.
 */
#include "online/widgets/OnlineWidgets.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/ProgramInfo.h"
#include "common/widgets/NamedWidget.h"
#include "common/widgets/TabWidgets.h"
#include "delivery/widgets/MessagesPage.h"
#include "online/NewsPanel.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/widgets/InfoPage.h"
#include "online/widgets/UpdatePage.h"
#include "settings/Options.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

namespace {

constexpr ControlText updateTexts[] = {
    {"TabSheet13", "Update", "Actualizare"},
    {"Button24", "Check Now", "Ver Noua?"},
    {"Button16", "Full Log", "Toate Schimb."},
    {"CheckBox14", "Check at startup for new versions",
     "Verifica daca au aparut versiuni noi la start"},
    {"CheckBox15", "Auto download and launch the new version",
     "Downloadeaza si lanseaza automat noua versiune"},
    {"CheckBox14", "Check for new versions of the program when Corvex starts",
     "Verifica daca au aparut noi versiuni ale Corvex la pornire", TextTarget::Hint},
    {"CheckBox15", "Automatically download and launch the new version if found",
     "Downloadeaza si lanseaza automat Corvex daca a aparut o versiune noua", TextTarget::Hint},
    {"Memo8", "Changes in the new version", "Modificarile versiunii noi", TextTarget::Name},
};
constexpr ControlText newsTexts[] = {
    {"TabSheet17", "News", "Stiri"},
    {"Label62", "Halvane Multimedia News Channel", "Canalul de stiri Halvane Multimedia"},
    {"Button35", "Send Mail", "Trimite e-mail"},
    {"Button36", "Get News", "Ia Stirile"},
    {"Button39", "Get FAQ", "Ia FAQ"},
};

// The fold buttons' captions: [open][language].
const char* const foldCaptions[2][2] = {{"Show News >", "Afis. Stiri"},
                                        {"Hide News <", "Asc. Stiri"}};

// Puts the page where the placeholder tab of its name is.
void replaceTab(QTabWidget* notebook, QWidget* page) {
    // The placeholder is found by the page's object name, so each page must carry the name of the
    // tab it replaces.
    TabWidgets::replacePage(*notebook, notebook->findChild<QWidget*>(page->objectName()), page);
}

// The row of the window that holds the two notebooks side by side.
QBoxLayout* notebookRow(PageHost& window) {
    // Scans only the items of the central widget's layout. Returns nullptr when no box layout
    // there holds the right notebook.
    QLayout* outer = window.centralWidget()->layout();
    for (int i = 0; i < outer->count(); ++i)
        if (auto* row = qobject_cast<QBoxLayout*>(outer->itemAt(i)->layout()))
            if (row->indexOf(window.rightNotebook()) >= 0) return row;
    return nullptr;
}

// The open panel takes the width that the folded window leaves of the open one, so that the
// left notebook keeps its width, and its captions their lines, when the panel opens.
void fitNewsPanel(PageHost& window, int foldedWidth) {
    const QBoxLayout* row = notebookRow(window);
    // Without the row, no spacing is taken off. With an open width of 800, a folded width of 500
    // and spacing 6, the notebook is fixed at 294 pixels unless its minimum size hint asks for
    // more.
    const int spacing = row ? row->spacing() : 0;
    window.rightNotebook()->setFixedWidth(
        std::max(NewsPanel::openWidth - foldedWidth - spacing,
                 window.rightNotebook()->minimumSizeHint().width()));
}

} // namespace

void OnlineWidgets::attach(PageHost& window, const OnlineWidgets::Parts& parts) {
    NewsPanel& panel = parts.online->news();
    SelfUpdate& update = parts.online->update();

    auto* newsPage = new InfoPage({"TabSheet17", "Label62", "", "memo15", "Button36"});
    auto* faqPage = new InfoPage(
        {"TabSheet18", "Label63", "Most Frequently Asked Questions", "Memo12", "Button39"});
    replaceTab(window.rightNotebook(), newsPage);
    replaceTab(window.rightNotebook(), faqPage);
    QObject::connect(newsPage, &InfoPage::fetchPressed, &panel, &NewsPanel::Button36Click);
    QObject::connect(faqPage, &InfoPage::fetchPressed, &panel, &NewsPanel::Button39Click);
    QObject::connect(&panel, &NewsPanel::newsChanged, newsPage, &InfoPage::showText);
    QObject::connect(&panel, &NewsPanel::faqChanged, faqPage, &InfoPage::showText);
    auto* sendMail = named<QPushButton>("Button35");
    newsPage->addButton(sendMail);
    QObject::connect(sendMail, &QPushButton::clicked, &window, [] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + ProgramInfo::supportAddress));
    });

    auto* foldButton = named<QPushButton>("Button37");
    window.messagesPage()->addToRow(MessagesPage::Row::Tools, foldButton);
    auto* edgeButton = named<QPushButton>("Button43");
    edgeButton->setFixedWidth(14);
    // The narrow edge button sits just left of the right notebook, so it stays in the row when the
    // notebook is hidden.
    if (QBoxLayout* row = notebookRow(window))
        row->insertWidget(row->indexOf(window.rightNotebook()), edgeButton);
    QObject::connect(foldButton, &QPushButton::clicked, &panel, &NewsPanel::Button37Click);
    QObject::connect(edgeButton, &QPushButton::clicked, &panel, &NewsPanel::Button43Click);
    // The caption table is indexed [open][language], and every language but Romanian reads the
    // first column. Folding also hides the right notebook.
    const auto showFold = [&window, foldButton, edgeButton](bool open, Language language) {
        foldButton->setText(
            QString::fromUtf8(foldCaptions[open][language == Language::Romanian ? 1 : 0]));
        edgeButton->setText(open ? QStringLiteral("<") : QStringLiteral(">"));
        window.rightNotebook()->setVisible(open);
    };
    // The language is read from the options at each fold, so the captions follow a change made
    // after attach.
    QObject::connect(&panel, &NewsPanel::foldChanged, &window, [showFold, parts](bool open) {
        showFold(open, interfaceLanguage(parts.options));
    });

    // The panel speaks of the designed widths; the folded window is as wide as the left
    // notebook needs, and a fold moves the window by the designed share of the width change.
    parts.online->setWindowGeometry(
        [&window] { return window.width(); },
        [&window](int width, int shift) {
            const int folded = window.foldedWidth();
            const int change = NewsPanel::openWidth - folded;
            const int designedChange = NewsPanel::openWidth - NewsPanel::foldedWidth;
            fitNewsPanel(window, folded);
            // A requested width of exactly the designed open width is kept as it is. Any other
            // width is raised to at least the folded width that the left notebook needs.
            window.setFixedSize(width == NewsPanel::openWidth ? width : std::max(width, folded),
                                window.fittedHeight());
            // The shift is scaled by the real width change over the designed one. With a designed
            // change of 300, a real one of 240 and a shift of 300, the window moves 240 pixels.
            // The integer division drops any remainder.
            window.move(window.x() + shift * change / designedChange, window.y());
        });
    // New captions or tabs change the room the window needs.
    const auto refit = [&window, &panel] {
        const int folded = window.foldedWidth();
        fitNewsPanel(window, folded);
        // When the panel is open the window keeps its width; when folded it snaps to the freshly
        // computed folded width.
        window.setFixedSize(panel.isOpen() ? window.width() : folded, window.fittedHeight());
    };
    QObject::connect(&parts.options, &Options::changed, &window, refit);

    QTabWidget* about = window.aboutNotebook();
    // The page is built on demand, and its tab title is left empty here. The About texts table
    // holds an entry under the page's object name.
    window.buildLater([about, &update, parts] {
        about->addTab(new UpdatePage(update, parts.options), QString());
    });
    QObject::connect(&update, &SelfUpdate::newVersionFound, &window, [&window, about] {
        // Builds the pending parts first, so the Update page exists before the About notebook is
        // searched for it. Then the left notebook turns to the page that holds the About notebook.
        window.buildRemainingParts();
        window.leftNotebook()->setCurrentWidget(about->parentWidget());
        about->setCurrentWidget(about->findChild<UpdatePage*>());
    });
    QObject::connect(&update, &SelfUpdate::captionChanged, &window, &QWidget::setWindowTitle);
    // Opening addresses is handed to the feature as a callback that returns whether the desktop
    // opened the URL.
    parts.online->setUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });

    window.languages().add(LanguageSwitch::Area::About, updateTexts);
    window.languages().add(LanguageSwitch::Area::News, newsTexts);
    // The fold button is not in the table; it takes its texts when it is pressed and when the
    // language changes.
    window.languages().add(LanguageSwitch::Area::News,
                           [showFold, refit, &panel](Language language) {
                               showFold(panel.isOpen(), language);
                               refit();
                           });
    // Sets the fold captions and the notebook's visibility once for the panel's current state,
    // before any fold or language change happens.
    showFold(panel.isOpen(), interfaceLanguage(parts.options));
}
