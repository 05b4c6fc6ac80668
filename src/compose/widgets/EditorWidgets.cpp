/*
 * Builds the editor's controls on the Messages page and wires them to EditorFeature, AutoText and
 * the message form. attach fills the page's rows with the counters and tool buttons, hangs the
 * pop-up menu on the existing Label4 caption, and registers the two text tables with the language
 * switch. The menu's AutoText actions are created with empty text; their object names match
 * entries of editorTexts.
 */
#include "compose/widgets/EditorWidgets.h"
#include "contacts/AutoText.h"

#include "base/widgets/LanguageWidgets.h"
#include "base/widgets/PageHost.h"
#include "common/widgets/NamedWidget.h"
#include "compose/EditorFeature.h"
#include "delivery/MessageForm.h"
#include "delivery/widgets/MessagesPage.h"
#include "settings/OptionKey.h"
#include "settings/SettingsTable.h"
#include "settings/widgets/OptionWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Each entry pairs an object name with English and Romanian text. Entries marked Hint give the
// hint text rather than the caption, so one name may appear twice.
constexpr ControlText editorTexts[] = {
    {"Label4", "Message", "Mesaj"},
    {"Label20", "Chars Left", "Car. Ram"},
    {"Label30", "No Spaces", "Fara Sp."},
    {"Button7", "&NoSpaces", "&FaraSpatii"},
    {"Button22", "&Add Sp", "&Cu Spatii"},
    {"CheckBox41", "Signature", "Semnatura"},
    {"AddtoAutoText1", "Add To Auto Text", "Adauga la Auto Text"},
    {"OpenAutoText1", "Open Auto Text", "Deschide Auto Text"},
    {"Edit7", "Characters left if no spaces were used",
     "Numarul de caractere ramase daca s-ar folosi FaraSpatii", TextTarget::Hint},
    {"Edit4", "Characters left", "Numarul de caractere ramase", TextTarget::Hint},
    {"Button7",
     "Remove spaces from text and capitalize (ex: \"hello world\" will be \"HelloWorld\")",
     "Scoate spatiile din text si capitalizeaza (ex: \"salut lume\" ar deveni \"SalutLume\")",
     TextTarget::Hint},
    {"Button22", "Reverse function of NoSpaces", "Functia inversa a FaraSpatii", TextTarget::Hint},
};

// The editor's options on the Settings page.
constexpr ControlText optionTexts[] = {
    {"CheckBox6", "Uppercase after \".\",  \";\", \"?\", \"!\"",
     "Capitalizeaza literele dupa \".\",  \";\", \"?\", \"!\""},
    {"CheckBox21", "Alternate \"Add Space\" method", "Metoda alternativa pentru \"Cu Spatii\""},
    {"CheckBox6", "When using \"Add Spaces\" capitalize letters after punctuation marks",
     "Cand se foloseste \"Cu Spatii\" capitalizeaza literele dupa semnele de punctuatie",
     TextTarget::Hint},
    {"CheckBox21",
     "When alternate Add Space method is selected the \"Add Spaces\" works like an undo "
     "command intead of programatically reconstructing the message",
     "Cand se foloseste metoda alternativa pentru \"Cu Spatii\" aceasta functioneaza ca o "
     "comanda undo in loc sa reconstruiasca textul programatic",
     TextTarget::Hint},
};

// The "Message" caption: a blue underlined link that opens the menu where it is clicked.
class MenuCaption : public QObject {
public:
    // Parented to the caption, so the filter is deleted with the label.
    MenuCaption(QLabel* caption, QMenu* menu)
        : QObject(caption)
        , menu(menu) {
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        caption->setPalette(palette);
        QFont font = caption->font();
        font.setUnderline(true);
        caption->setFont(font);
        caption->setCursor(Qt::PointingHandCursor);
        caption->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a left-button release opens the menu and is consumed; presses and other buttons
        // pass on to the label.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The menu opens at the screen point of the release.
                menu->popup(mouse->globalPosition().toPoint()); // Label4Click
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu* menu;
};

void addMessageMenu(MessagesPage& page, EditorFeature& editor, AutoText& snippets) {
    // Looks up the caption that the page already holds under the name Label4.
    auto* caption = page.findChild<QLabel*>(QStringLiteral("Label4"));
    auto* menu = named<QMenu>("PopupMenu1", caption);
    auto* ansiFormat = menu->addAction(QStringLiteral("ANSI Format"));
    ansiFormat->setObjectName(QStringLiteral("ANSIFormat1"));
    QObject::connect(ansiFormat, &QAction::triggered, &editor, &EditorFeature::ANSIFormat1Click);
    QAction* addToAutoText = menu->addAction(QString());
    addToAutoText->setObjectName(QStringLiteral("AddtoAutoText1"));
    QObject::connect(addToAutoText, &QAction::triggered, &snippets, &AutoText::addFromMessage);
    QAction* openAutoText = menu->addAction(QString());
    openAutoText->setObjectName(QStringLiteral("OpenAutoText1"));
    QObject::connect(openAutoText, &QAction::triggered, &snippets, &AutoText::open);
    // Not kept anywhere: the caption owns it through the QObject parent.
    new MenuCaption(caption, menu);
}

QLineEdit* counterBox(const char* objectName) {
    auto* box = named<QLineEdit>(objectName);
    box->setReadOnly(true);
    // The width is fixed so the boxes keep one size whatever number they show.
    box->setFixedWidth(36);
    return box;
}

// The queue label goes beside the caption, and the two counter boxes with their labels go on the
// Counters row; setBuddy ties each label to its box.
void addCounters(MessagesPage& page, EditorFeature& editor) {
    auto* queue = named<QLabel>("Label16");
    page.addToRow(MessagesPage::Row::MessageHeader, queue);
    auto* charsLeft = counterBox("Edit4");
    auto* charsLeftNoSpaces = counterBox("Edit7");
    page.addToRow(MessagesPage::Row::Counters, named<QLabel>("Label20"));
    page.addToRow(MessagesPage::Row::Counters, charsLeft);
    page.addToRow(MessagesPage::Row::Counters, named<QLabel>("Label30"));
    page.addToRow(MessagesPage::Row::Counters, charsLeftNoSpaces);
    page.findChild<QLabel*>(QStringLiteral("Label20"))->setBuddy(charsLeft);
    page.findChild<QLabel*>(QStringLiteral("Label30"))->setBuddy(charsLeftNoSpaces);

    // Captured before any colouring, so each update starts from the plain palette and the red base
    // goes away once the text fits again.
    const QPalette normal = charsLeft->palette();
    const auto show = [=](const MessageCount& count) {
        queue->setText(count.queue);
        charsLeft->setText(QString::number(count.charsLeft));
        QPalette palette = normal;
        if (count.overSegment()) palette.setColor(QPalette::Base, Qt::red);
        charsLeft->setPalette(palette);
        charsLeftNoSpaces->setText(QString::number(count.charsLeftNoSpaces));
    };
    show(editor.count());
    // Called once first so the boxes are filled at once. queue is the context object, so the
    // connection ends when that label is destroyed.
    QObject::connect(&editor, &EditorFeature::countChanged, queue, show);
}

void addButtons(MessagesPage& page, const EditorWidgets::Parts& parts) {
    auto* noSpaces = named<QPushButton>("Button7");
    auto* addSpaces = named<QPushButton>("Button22");
    auto* signature = new QCheckBox;
    // The Signature box's checked state follows the "signature" setting through OptionWidgets.
    OptionWidgets::bind(signature, OptionKey("signature").setting(), parts.options);
    page.addToRow(MessagesPage::Row::Counters, signature);
    page.addToRow(MessagesPage::Row::Tools, noSpaces);
    page.addToRow(MessagesPage::Row::Tools, addSpaces);

    EditorFeature& editor = *parts.editor;
    QObject::connect(noSpaces, &QPushButton::clicked, &editor, &EditorFeature::Button7Click);
    QObject::connect(addSpaces, &QPushButton::clicked, &editor, &EditorFeature::Button22Click);
    // Only the user's clicks: the box set from the settings file leaves the text alone.
    QObject::connect(signature, &QCheckBox::clicked, &editor, &EditorFeature::CheckBox41Click);

    // NoSpaces and Add Spaces follow the form's send-controls state, applied now and on each
    // change; the Signature box is left out.
    const auto enable = [=](bool enabled) {
        noSpaces->setEnabled(enabled);
        addSpaces->setEnabled(enabled);
    };
    enable(parts.form.sendControlsEnabled());
    QObject::connect(&parts.form, &MessageForm::sendControlsEnabledChanged, noSpaces, enable);
}

} // namespace

// parts.editor must not be null, since every helper dereferences it.
void EditorWidgets::attach(PageHost& window, const EditorWidgets::Parts& parts) {
    MessagesPage& page = *window.messagesPage();
    addCounters(page, *parts.editor);
    addButtons(page, parts);
    addMessageMenu(page, *parts.editor, parts.autoText);

    // The editor texts go to the Messages area and the option texts to the Settings area.
    window.languages().add(LanguageSwitch::Area::Messages, editorTexts);
    window.languages().add(LanguageSwitch::Area::Settings, optionTexts);
}
