/*
 * Builds the Settings tab: a Schedule group holding one check box, above a notebook with one page
 * per pageDefs entry. The constructor always adds a named placeholder page per entry. It then
 * builds the real pages at once, or leaves that to buildOptionPages, which swaps every placeholder
 * for a built page only on its first call. Every option control comes from OptionWidgets, so each
 * one follows Options and writes back to it. pageTexts holds the two language texts for the tab
 * names, the table-built check boxes and the proxy labels, and languageTexts hands them out.
 */
#include "settings/widgets/SettingsPage.h"

#include "common/widgets/FocusWidgets.h"
#include "common/widgets/TabWidgets.h"
#include "settings/OptionKey.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One notebook page: the settings-table place whose settings it shows, and the object name the
// page carries both as placeholder and when built.
struct PageDef {
    SettingPlace place;
    const char* objectName;
};

// The array order is the tab order. buildOptionPages reads tab i from entry i, so this order and
// the tabs the constructor adds must match.
constexpr PageDef pageDefs[] = {
    {SettingPlace::Visual, "TabSheet4"},     {SettingPlace::Visual2, "TabSheet11"},
    {SettingPlace::Automation, "TabSheet7"}, {SettingPlace::Network, "TabSheet8"},
    {SettingPlace::General, "TabSheet9"},
};

// The pages and the options the page builds from the settings table; options that a feature
// places on the page itself carry their texts with that feature.
constexpr ControlText pageTexts[] = {
    {"TabSheet6", "Settings", "Setari"},
    {"TabSheet4", "Visual", "Vizual"},
    {"TabSheet11", "Visual 2", "Vizual 2"},
    {"TabSheet7", "Automation", "Automatizare"},
    {"TabSheet8", "Network", "Retea"},
    {"TabSheet9", "General", "Generale"},
    {"CheckBox2", "Auto insert last phone number", "Insereaza automat ultimul numar de telefon"},
    {"CheckBox7", "Auto save phonebook numbers", "Salveaza automat numerele in agenda"},
    {"CheckBox9", "Auto close phonebook after pressing Add to phone",
     "Inchide automat agenda dupa Adauga la telefon"},
    {"CheckBox10", "Remember window position", "Retine pozitia ferestrei"},
    {"CheckBox12", "Confirmation on exit", "Confirmare la iesire"},
    {"CheckBox13", "Minimize Corvex to tray", "Minimizeaza Corvex in system tray"},
    {"CheckBox16", "Hide Curs", "Ascunde tabul Curs"},
    {"CheckBox17", "Clear message box after sending", "Sterge mesajul dupa trimitere"},
    {"CheckBox18", "Save exchange rates on exit",
     "Salveaza cursul valutar la inchiderea programului"},
    {"CheckBox19", "Show balloon tips with progress when minimized",
     "Afiseaza baloane cu progresul trimiterii cand este minimizat"},
    {"CheckBox20", "Auto minimize and restore when sending / done",
     "Minimizeaza la trimitere si restaureaza la terminare"},
    {"CheckBox22", "Hide Add button in the Messages tab", "Ascunde butonul Add din tabul Mesaje"},
    {"CheckBox23", "Start minimized", "Porneste minimizat"},
    {"CheckBox24", "Always show system tray icon", "Afiseaza mereu iconita din system tray"},
    {"CheckBox25", "Enable Hints", "Activeaza indiciile"},
    {"CheckBox26", "Execute passed tasks without asking",
     "Executa programarile expirate fara sa intrebe"},
    {"CheckBox30", "Auto save username and password", "Salveaza automat utilizatorul si parola"},
    {"CheckBox31", "Minimize when pressing the window close button",
     "Minimizeaza la apasarea butonului de inchidere a ferestrei"},
    {"CheckBox33", "Basic authentification", "Autentificare de baza"},
    {"CheckBox36", "Auto paste Auto Text name as phonenumber",
     "Pune automat numele Auto Text ca numar de telefon"},
    {"CheckBox37", "Retrieve news when clicking on Show News button",
     "Downloadeaza stirile cand apas pe butonul Stiri"},
    {"CheckBox38", "Show News expands only to left",
     "Butonul Stiri mareste fereastra doar in stanga"},
    {"CheckBox40", "Warn me when a message needs splitting up",
     "Avertizeaza-ma cand un mesaj trebuie impartit"},
    {"CheckBox42", "Minimize when pressing ESC", "Minimizeaza la apasarea tastei ESC"},
    {"CheckBox45", "Hide Wheather", "Ascunde tabul Vremea"},
    {"CheckBox3", "Hide TV Guide tab", "Ascunde tabul Ghid TV"},
    {"bug", "Enable debugging mode", "Activeaza modul de depanare"},
    {"Label56", "Proxy Username", "Utilizator proxy"},
    {"Label57", "Proxy Password", "Parola proxy"},
    {"Label60", "Proxy Server", "Server proxy"},
    {"Label61", "Proxy Port", "Port proxy"},
    {"CheckBox2", "Remembers last phonenumber used when restarting the program",
     "Retine ultimul numar de telefon folosit la redeschiderea programului", TextTarget::Hint},
    {"CheckBox20",
     "Auto minimize Corvex window when sending a message and restore when sending is complete",
     "Auto minimizeaza fereastra Corvex dupa apasarea butonului Trimite si restaureaza dupa ce "
     "mesajul a fost trimis",
     TextTarget::Hint},
    {"CheckBox7", "When this option is checked, the new phonebook entries are saved automatically",
     "Cand aveasta optiune este bifata, numerele din agenda sunt salvate automat",
     TextTarget::Hint},
    {"CheckBox9",
     "Automatically closes the phonebook window after pressing the \"Add to phone\" button in "
     "the phonebook window",
     "Inchide automat fereastra Agenda dupa apasarea butonului \"Adauga la telefon\"",
     TextTarget::Hint},
    {"CheckBox13", "Minimize Corvex to system tray instead of the taskbar",
     "Minimizeaza Corvex in system tray in loc de taskbar", TextTarget::Hint},
    {"CheckBox19",
     "When minimized to tray show balloon tips with information on the sending process",
     "Cand este minimizat in tray afiseaza baloane cu informatii despre procesul de trimitere",
     TextTarget::Hint},
    {"CheckBox22", "Hide the \"Add\" button in the Messages tab",
     "Ascunde butonul \"Add\" din tabul Mesaje", TextTarget::Hint},
    {"CheckBox10", "Remember window position next time Corvex is launched",
     "Retine pozitia ferestrei data viitoare cand este lansat Corvex", TextTarget::Hint},
    {"CheckBox17", "Clear the message box after sending the message",
     "Sterge mesajul dupa trimitere", TextTarget::Hint},
    {"CheckBox23",
     "If Corvex was launched with parameters (ie corvex.exe -m) prevent it from closing when "
     "sending is complete",
     "Daca Corvex a fost lansat folosind parametrii (ex corvex.exe -m) nu inchide fereastra dupa "
     "trimiterea mesajului",
     TextTarget::Hint},
    {"bug",
     "If this option is selected then Corvex creates a file called dev.txt that contains "
     "developer information",
     "Daca aceasta optiune este selectata Corvex creeaza un fisier dev.txt care contine "
     "informatii pentru developer",
     TextTarget::Hint},
    {"CheckBox12", "Ask for user confirmation before exiting Corvex",
     "Asteapta confirmarea utilizatorului inainte de a inchide Corvex", TextTarget::Hint},
    {"CheckBox25", "When this option is unchecked you will no longer see this help tips",
     "Cand aceasta optiune este deselectata nu veti mai putea vedea aceste mesaje ajutatoare",
     TextTarget::Hint},
    {"CheckBox26",
     "If this option is checked then Corvex will automatically execute passed tasks from the "
     "Schedule group",
     "Daca aceasta optiune este bifata Corvex executa direct programarile expirate facute in "
     "campul Programare",
     TextTarget::Hint},
};

// A null objectName leaves the label's object name empty. This is how the untranslated label rows
// are made.
QLabel* label(const QString& text, const char* objectName, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    if (objectName) result->setObjectName(QString::fromLatin1(objectName));
    return result;
}

} // namespace

// The table has static storage, so the returned span stays valid for the whole program. It holds
// both the caption entries and the ones marked TextTarget::Hint.
std::span<const ControlText> SettingsPage::languageTexts() {
    return pageTexts;
}

SettingsPage::SettingsPage(Options& options, OptionPages when, QWidget* parent)
    : QWidget(parent)
    , options(options) {
    // The same name as the TabSheet6 entry of pageTexts, which holds this tab's caption in both
    // languages.
    setObjectName(QStringLiteral("TabSheet6"));
    auto* layout = new QVBoxLayout(this);

    schedule = new QGroupBox(this);
    schedule->setObjectName(QStringLiteral("GroupBox7"));
    auto* scheduleLayout = new QVBoxLayout(schedule);
    // A plain check box: its one word needs no second line, and a box that wraps would keep
    // the schedule list at its full height.
    const SettingDef& enabled = OptionKey("checkbox11").setting();
    // bind gives this hand-made box the same object name, starting value and two-way link that the
    // controls made by create get.
    auto* enabledBox = new QCheckBox(QString::fromUtf8(enabled.caption), schedule);
    OptionWidgets::bind(enabledBox, enabled, options);
    scheduleLayout->addWidget(enabledBox);
    // With stretch factor 1 against the notebook's 0, any spare height goes to the Schedule group
    // and not to the notebook.
    layout->addWidget(schedule, 1);

    notebook = new QTabWidget(this);
    notebook->setObjectName(QStringLiteral("PageControl2"));
    // With no scroll buttons and no elision, every tab caption shows whole, so the tab bar needs
    // room for all five at once.
    notebook->setUsesScrollButtons(false);
    notebook->setElideMode(Qt::ElideNone);
    layout->addWidget(notebook);
    for (const PageDef& pageDef : pageDefs)
        notebook->addTab(TabWidgets::placeholderPage(pageDef.objectName), QString());
    // With OptionPages::Later only the placeholders exist until buildOptionPages is called.
    if (when == OptionPages::Now) buildOptionPages();
}

void SettingsPage::buildOptionPages() {
    // std::exchange sets the flag and returns its old value. A repeated call therefore returns at
    // once, and no page is built twice.
    if (std::exchange(optionPagesBuilt, true)) return;
    for (int tab = 0; tab < notebook->count(); ++tab) {
        // This relies on the notebook holding only the tabs the constructor added, one per
        // pageDefs entry, in the same order.
        const PageDef& pageDef = pageDefs[tab];
        // The Network place gets a hand-laid form. Every other place gets a plain list built from
        // the table.
        QWidget* page = pageDef.place == SettingPlace::Network ? makeNetworkPage()
                                                               : makeOptionPage(pageDef.place);
        // The built page takes over the placeholder's object name, so a lookup by name still finds
        // the tab's page.
        page->setObjectName(QString::fromLatin1(pageDef.objectName));
        // The placeholder that is still in this tab is passed as the page to replace.
        TabWidgets::replacePage(*notebook, notebook->widget(tab), page);
    }
}

// The options of one place, one under the other. Their captions break into lines where the
// page is narrow; the page scrolls when the lines need more height than the window has.
QWidget* SettingsPage::makeOptionPage(SettingPlace place) {
    auto* page = new QScrollArea(notebook);
    page->setFrameShape(QFrame::NoFrame);
    // A resizable widget follows the viewport's width, so wrapping captions break at the width
    // that is visible. With the horizontal bar off, only vertical scrolling is left.
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The options are the stops of Tab, not the view around them.
    page->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(page);
    auto* pageLayout = new QVBoxLayout(content);
    // Settings appear in table order. A place with no settings gives a page that holds only the
    // stretch.
    for (const SettingDef& setting : settingsTable())
        if (setting.place == place)
            pageLayout->addWidget(OptionWidgets::create(setting, options, content));
    // The stretch keeps the options packed at the top when the page is taller than they are.
    pageLayout->addStretch();
    page->setWidget(content);
    // The page's own background, not the scrolled view's.
    page->viewport()->setAutoFillBackground(false);
    // The content widget must be transparent as well, or its own fill would cover the background
    // that the viewport now lets through.
    content->setAutoFillBackground(false);
    return page;
}

// The device target with its notes, then the proxy of the program's web requests.
QWidget* SettingsPage::makeNetworkPage() {
    // A form with no scroll area: each setting is a caption and field row, and a row with a single
    // widget spans both columns.
    auto* page = new QWidget(notebook);
    auto* layout = new QFormLayout(page);
    const SettingDef& target = OptionKey("activesyncloc").setting();
    auto* targetEdit = OptionWidgets::create(target, options, page);
    // The caption comes from the settings table, and the field is made by create, so it is a line
    // edit unless the setting is a Bool.
    layout->addRow(label(QString::fromUtf8(target.caption), "Label65", page), targetEdit);
    // The note is split over two spanning label rows, Label66 and Label67, and neither is a
    // field's label.
    layout->addRow(label(QStringLiteral("note: if you want to use a COM port for the mobile"),
                         "Label66", page));
    layout->addRow(label(QStringLiteral("device communication then use something like \"COM9\""),
                         "Label67", page));
    // Each proxy setting is paired with the object name of its label. These are the names that
    // pageTexts gives the proxy captions under. The rows follow this order: server, port,
    // username, password.
    static constexpr struct {
        OptionKey key;
        const char* labelName;
    } proxyLabels[] = {{"proxyserver", "Label60"},
                       {"proxyport", "Label61"},
                       {"proxyusername", "Label56"},
                       {"proxypassword", "Label57"}};
    for (const auto& [key, labelName] : proxyLabels) {
        const SettingDef& setting = key.setting();
        layout->addRow(label(QString::fromUtf8(setting.caption), labelName, page),
                       OptionWidgets::create(setting, options, page));
    }
    // A single-widget row: the control created for basicauth spans the form and needs no separate
    // label.
    layout->addRow(OptionWidgets::create(OptionKey("basicauth").setting(), options, page));
    // Runs after every row is added, so it sees each label and field of the finished form.
    FocusWidgets::labelFormFields(*layout);
    return page;
}
