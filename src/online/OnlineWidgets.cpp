/*
 * Puts the news panel and the self-update into the main window. It swaps the placeholder tabs for
 * info pages and places the two fold buttons. It connects the buttons to the panel and the panel's
 * signals back to the pages. It also supplies window geometry and an address opener, runs the
 * panel's start-up before the saved window state, and applies the two-language captions again
 * whenever the language option changes.
 */
#include "online/OnlineWidgets.h"

#include "app/CorvexCore.h"
#include "app/MainWindow.h"
#include "common/NamedWidget.h"
#include "delivery/MessagesPage.h"
#include "online/InfoPage.h"
#include "online/NewsPanel.h"
#include "online/OnlineFeature.h"
#include "online/SelfUpdate.h"
#include "online/UpdatePage.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

namespace {

struct ControlText {
    const char* objectName;
    const char* property;
    const char* english;
    const char* romanian;
};
// Each entry sets one property on the control found by object name, so a control can appear twice,
// for its text and its tool tip; a name that is not found is skipped.
constexpr ControlText controlTexts[] = {
    {"Label62", "text", "Halvane Multimedia News Channel", "Canalul de stiri Halvane Multimedia"},
    {"Button36", "text", "Get News", "Ia Stirile"},
    {"Label63", "text", "Most Frequently Asked Questions", "Most Frequently Asked Questions"},
    {"Button39", "text", "Get FAQ", "Ia FAQ"},
    {"Label53", "text", "update page", "update page"},
    {"CheckBox14", "text", "Check at startup for new versions",
     "Verifica daca au aparut versiuni noi la start"},
    {"CheckBox14", "toolTip", "Check for new versions of the program when Corvex starts",
     "Verifica daca au aparut noi versiuni ale Corvex la pornire"},
    {"CheckBox15", "text", "Auto download and launch the new version",
     "Downloadeaza si lanseaza automat noua versiune"},
    {"CheckBox15", "toolTip", "Automatically download and launch the new version if found",
     "Downloadeaza si lanseaza automat Corvex daca a aparut o versiune noua"},
    {"Button24", "text", "Check Now", "Ver Noua?"},
    {"Button16", "text", "Full Log", "Toate Schimb."},
    {"Button26", "text", "Download", "Download"},
};

struct TabText {
    const char* objectName;
    const char* english;
    const char* romanian;
};
// Tab titles, found through the object name of the page inside each tab.
constexpr TabText tabTexts[] = {{"TabSheet17", "News", "Stiri"},
                                {"TabSheet18", "FAQ", "FAQ"},
                                {"UpdatePage", "Update", "Actualizare"}};

// The fold buttons' captions: [open][language].
const char* const foldCaptions[2][2] = {{"Show News >", "Afis. Stiri"},
                                        {"Hide News <", "Asc. Stiri"}};

// Any language other than Romanian gets the English text.
const char* inLanguage(Language language, const char* english, const char* romanian) {
    return language == Language::Romanian ? romanian : english;
}

void applyTexts(QWidget& window, Language language) {
    for (const ControlText& entry : controlTexts)
        if (QObject* control = window.findChild<QObject*>(QString::fromLatin1(entry.objectName)))
            control->setProperty(entry.property, QString::fromUtf8(inLanguage(
                                                     language, entry.english, entry.romanian)));
    for (const TabText& entry : tabTexts) {
        auto* page = window.findChild<QWidget*>(QString::fromLatin1(entry.objectName));
        // QTabWidget keeps its pages inside an internal stacked widget, so the page's grandparent
        // is the notebook; any other grandparent fails the cast and is skipped.
        auto* notebook =
            page ? qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()) : nullptr;
        if (notebook)
            notebook->setTabText(
                notebook->indexOf(page),
                QString::fromUtf8(inLanguage(language, entry.english, entry.romanian)));
    }
}

// Replaces an empty placeholder tab by the page with its name.
void replaceTab(QTabWidget* notebook, QWidget* page) {
    // The placeholder is found by the page's object name, so the page must be named before this
    // call; it keeps the placeholder's index and title, e.g. index 1 titled "FAQ".
    QWidget* placeholder = notebook->findChild<QWidget*>(page->objectName());
    const int tab = notebook->indexOf(placeholder);
    const QString title = notebook->tabText(tab);
    // removeTab only detaches the placeholder, so it is deleted here, and the page takes the index
    // it left.
    notebook->removeTab(tab);
    delete placeholder;
    notebook->insertTab(tab, page, title);
}

// The row of the window that holds the two notebooks side by side.
QBoxLayout* notebookRow(MainWindow& window) {
    QLayout* outer = window.centralWidget()->layout();
    // Looks only at the direct sub-layouts of the central layout; when none holds the right
    // notebook the result is null and the edge button is not placed.
    for (int i = 0; i < outer->count(); ++i)
        if (auto* row = qobject_cast<QBoxLayout*>(outer->itemAt(i)->layout()))
            if (row->indexOf(window.rightNotebook()) >= 0) return row;
    return nullptr;
}

} // namespace

void OnlineWidgets::attach(MainWindow& window, CorvexCore& core) {
    NewsPanel& panel = core.online->news();
    SelfUpdate& update = core.online->update();

    auto* newsPage = new InfoPage({"TabSheet17", "Label62", "memo15", "Button36"});
    auto* faqPage = new InfoPage({"TabSheet18", "Label63", "Memo12", "Button39"});
    replaceTab(window.rightNotebook(), newsPage);
    replaceTab(window.rightNotebook(), faqPage);
    // Fetch buttons drive the panel, and the panel's text signals fill the matching page.
    QObject::connect(newsPage, &InfoPage::fetchPressed, &panel, &NewsPanel::Button36Click);
    QObject::connect(faqPage, &InfoPage::fetchPressed, &panel, &NewsPanel::Button39Click);
    QObject::connect(&panel, &NewsPanel::newsChanged, newsPage, &InfoPage::showText);
    QObject::connect(&panel, &NewsPanel::faqChanged, faqPage, &InfoPage::showText);

    auto* foldButton = named<QPushButton>("Button37");
    window.messagesPage()->addToRow(MessagesPage::Row::Buttons, foldButton);
    auto* edgeButton = named<QPushButton>("Button43");
    edgeButton->setFixedWidth(14);
    if (QBoxLayout* row = notebookRow(window))
        row->insertWidget(row->indexOf(window.rightNotebook()), edgeButton);
    QObject::connect(foldButton, &QPushButton::clicked, &panel, &NewsPanel::Button37Click);
    QObject::connect(edgeButton, &QPushButton::clicked, &panel, &NewsPanel::Button43Click);
    // The caption is picked by [open][language]; for example, open in Romanian gives "Asc. Stiri"
    // with "<" on the edge button. The notebook is hidden while the panel is folded.
    const auto showFold = [&window, &core, foldButton, edgeButton](bool open) {
        const Language language = interfaceLanguage(core.options);
        foldButton->setText(
            QString::fromUtf8(foldCaptions[open][language == Language::Romanian ? 1 : 0]));
        edgeButton->setText(open ? QStringLiteral("<") : QStringLiteral(">"));
        window.rightNotebook()->setVisible(open);
    };
    QObject::connect(&panel, &NewsPanel::foldChanged, &window, showFold);

    // setFixedSize pins the width so the window cannot be dragged to another size; the move shifts
    // only x and keeps y.
    core.online->setWindowGeometry([&window] { return window.width(); },
                                   [&window](int width, int shift) {
                                       window.setFixedSize(width, window.height());
                                       window.move(window.x() + shift, window.y());
                                   });
    // The panel's start-up comes before the saved position is applied.
    core.applyWindowState = [&panel, applyBefore = core.applyWindowState] {
        panel.startUp();
        applyBefore();
    };

    QTabWidget* about = window.aboutNotebook();
    auto* updatePage = new UpdatePage(update, core.options);
    about->addTab(updatePage, QStringLiteral("Update"));
    // Brings forward the left notebook's page that holds the About notebook, then its Update tab.
    QObject::connect(&update, &SelfUpdate::newVersionFound, &window, [&window, about, updatePage] {
        window.leftNotebook()->setCurrentWidget(about->parentWidget());
        about->setCurrentWidget(updatePage);
    });
    QObject::connect(&update, &SelfUpdate::captionChanged, &window, &QWidget::setWindowTitle);
    // The self-update's caption becomes the window title, and addresses open in the desktop
    // browser.
    core.online->setUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });

    // Refreshes the fold captions as well, using the panel's current open state.
    const auto applyLanguage = [&window, &core, &panel, showFold] {
        applyTexts(window, interfaceLanguage(core.options));
        showFold(panel.isOpen());
    };
    applyLanguage();
    // Runs once at attach time and again on each change of "radiogroup1".
    QObject::connect(&core.options, &Options::changed, &window,
                     [applyLanguage](const QString& key, const QVariant&) {
                         if (key == QLatin1String("radiogroup1")) applyLanguage();
                     });
}
