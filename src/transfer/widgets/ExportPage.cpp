/*
 * Builds the About notebook's export page: an instructions label, a masked password box, a
 * sealed-copy check box and the Export button, each bound to the SettingsExport passed in. Typing
 * and toggling go straight into the export object, and the button calls its click handler, so the
 * page keeps no copy of the values. Captions and hints come from a two-language table keyed by
 * object name. The page first applies the English texts, and texts() hands the same table to the
 * language switch. The controls sit in a scroll area so the long instructions can wrap and scroll.
 */
#include "transfer/widgets/ExportPage.h"

#include "common/widgets/CaptionWidgets.h"
#include "transfer/SettingsExport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The plain copy's encodings give the passwords back to anyone who has the file: the page
// says so, and where the file belongs.
constexpr ControlText pageTexts[] = {
    {"Label68",
     "You can export almost all of the Corvex settings so that you can easily access Corvex "
     "from any other location. Steps:\n"
     "1) Provide a general settings password. Your accounts passwords will be encoded based "
     "on this password. A plain copy only keeps out casual readers: anyone who gets the file "
     "can read your passwords back from it. A sealed copy is encrypted with the password; "
     "only Corvex can read it.\n"
     "2) Press the Export button and put the file where only you can fetch it: an https "
     "address that is not public.\n"
     "3) Start Corvex. Press CTRL+O and type the URL containing your uploaded configuration "
     "file. Type in your password and you are done.",
     "Puteti exporta aproape toate setarile Corvex ca sa folositi usor Corvex din orice alt "
     "loc. Pasi:\n"
     "1) Alegeti o parola generala pentru setari. Parolele conturilor vor fi codificate pe "
     "baza acestei parole. O copie simpla tine departe doar cititorii ocazionali: oricine are "
     "fisierul poate afla parolele din el. O copie sigilata este criptata cu parola; doar "
     "Corvex o poate citi.\n"
     "2) Apasati butonul Export si puneti fisierul unde doar dumneavoastra il puteti lua: o "
     "adresa https care nu e publica.\n"
     "3) Porniti Corvex. Apasati CTRL+O si scrieti adresa URL a fisierului de configurare "
     "incarcat. Scrieti parola si ati terminat."},
    {"Label69", "Password", "Parola"},
    {"CheckBox46", "Sealed copy (encrypted; only Corvex reads it)",
     "Copie sigilata (criptata; doar Corvex o citeste)"},
    {"CheckBox46",
     "The whole copy is encrypted with a key made from the password. Only this program "
     "reads it: other programs that read Corvex settings cannot.",
     "Toata copia este criptata cu o cheie facuta din parola. Doar acest program o "
     "citeste: alte programe care citesc setarile Corvex nu o pot citi.",
     TextTarget::Hint},
    {"Button45",
     "Writes the copy. A plain copy keeps out casual readers only: put it where only you can "
     "fetch it (an https address that is not public), never on a public web server.",
     "Scrie copia. O copie simpla tine departe doar cititorii ocazionali: puneti-o unde doar "
     "dumneavoastra o puteti lua (o adresa https care nu e publica), niciodata pe un server "
     "web public.",
     TextTarget::Hint},
};

} // namespace

// The whole table, including both CheckBox46 entries: the first sets the caption, the second the
// hint.
std::span<const ControlText> ExportPage::texts() {
    return pageTexts;
}

QString ExportPage::instructions(Language language) {
    // Entry 0 is Label68's instructions, so reordering the table changes what this returns.
    return pageTexts[0].in(language);
}

ExportPage::ExportPage(SettingsExport& settingsExport, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet16"));
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("Label68"));
    text->setWordWrap(true);

    // Starts from the export's current password and copies each edit back at once. The export
    // object is captured by reference, so it must outlive the page.
    password = new QLineEdit(settingsExport.passwordBox(), this);
    password->setObjectName(QStringLiteral("Edit14"));
    password->setEchoMode(QLineEdit::Password);
    connect(password, &QLineEdit::textChanged, this,
            [&settingsExport](const QString& typed) { settingsExport.setPasswordBox(typed); });
    // The literal caption is a placeholder until the table's Label69 entry is applied below.
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setObjectName(QStringLiteral("Label69"));
    passwordLabel->setBuddy(password);

    sealed = new WrappingCheckBox(this);
    sealed->setObjectName(QStringLiteral("CheckBox46"));
    // Starts from the export's current sealed choice.
    sealed->setChecked(settingsExport.sealedBox());
    connect(sealed, &QCheckBox::toggled, this,
            [&settingsExport](bool checked) { settingsExport.setSealedBox(checked); });

    exportButton = new QPushButton(QStringLiteral("Export"), this);
    exportButton->setObjectName(QStringLiteral("Button45"));
    connect(exportButton, &QPushButton::clicked, this,
            [&settingsExport] { settingsExport.Button45Click(); });

    // Matches the table's entries to the controls by the object names set above, so each name must
    // match its table key.
    ControlTextWidgets::apply(*this, pageTexts, Language::English);

    // The instructions break into lines at the page's width; the page scrolls when they need
    // more height than the window has.
    auto* view = new QScrollArea(this);
    view->setFrameShape(QFrame::NoFrame);
    // With the content resized to the viewport and no horizontal scroll bar, the label wraps at
    // the page's width instead of widening the page.
    view->setWidgetResizable(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fields are the stops of Tab, not the view around them.
    view->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(view);
    // The controls were created with the page as parent; moving them into the scrolled content is
    // what puts them inside the view.
    for (QWidget* control :
         std::initializer_list<QWidget*>{text, password, passwordLabel, sealed, exportButton})
        control->setParent(content);
    auto* row = new QFormLayout;
    row->addRow(passwordLabel, password);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(text);
    layout->addLayout(row);
    layout->addWidget(sealed);
    layout->addWidget(exportButton, 0, Qt::AlignLeft);
    layout->addStretch();
    view->setWidget(content);
    // Neither layer paints a background, so the page's own background shows through.
    view->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* pageLayout = new QVBoxLayout(this);
    // No margins, so the scroll area fills the page edge to edge.
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(view);
}
