/*
 * Lets the main window's features register their captions in English and Romanian and switches
 * them all together. LanguageSwitch keeps a list of entries, each holding an area plus either
 * fixed text rows or a step callback. On apply it sorts the entries by area, gathers the window's
 * named controls once, and then sets each row's text or runs each step. It re-applies whenever the
 * "radiogroup1" option changes. attach builds the About tab's program box, registers the shortcuts
 * dialog to be made on demand, defers the Language page to buildLater, and registers the About
 * texts.
 */
#include "base/widgets/LanguageWidgets.h"

#include "base/widgets/PageHost.h"
#include "common/ProgramInfo.h"
#include "common/widgets/NamedWidget.h"
#include "settings/HintDisplay.h"
#include "settings/Options.h"
#include "settings/widgets/LanguagePage.h"
#include "settings/widgets/ShortcutsDialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {

// Rows for the About area: object name, English, Romanian; the Label26 row targets the control's
// hint rather than its caption.
constexpr ControlText aboutTexts[] = {
    {"TabSheet3", "About", "Despre"},
    {"GroupBox1", "Program Information", "Informatii program"},
    {"Button34", "Hotkeys", "Scurtaturi"},
    {"TabSheet15", "Language", "Limba"},
    {"RadioGroup1", "Language Selection", "Selectati limba"},
    {"RadioGroup1English", "English", "Engleza"},
    {"RadioGroup1Romanian", "Romanian", "Romana"},
    {"Label26", "Sends an e-mail to the author using your default e-mail client",
     "Trimite un e-mail autorului cu aplicatia de e-mail default", TextTarget::Hint},
};

// Walks from the object up its parents until the window, so the object itself counts but the
// window does not; an object outside the window is walked to its root.
bool insideDialog(const QObject* object, const QWidget& window) {
    for (const QObject* step = object; step && step != &window; step = step->parent())
        if (qobject_cast<const QDialog*>(step)) return true;
    return false;
}

// The window's own controls by name; the dialogs it owns have controls of the same names.
QHash<QString, QObject*> windowControls(QWidget& window) {
    QHash<QString, QObject*> controls;
    for (QObject* control : window.findChildren<QObject*>()) {
        const QString name = control->objectName();
        // The first object found under a name wins, unnamed objects are skipped, and controls
        // under a dialog are left out so a dialog's same-named control never replaces the
        // window's.
        if (!name.isEmpty() && !controls.contains(name) && !insideDialog(control, window))
            controls.insert(name, control);
    }
    return controls;
}

// Keeps the hints of the controls it watches from showing.
class HintBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows tooltip events, so no hint appears; every other event goes on to
        // the base filter.
        return event->type() == QEvent::ToolTip || QObject::eventFilter(watched, event);
    }
};

} // namespace

// Parented to the window, so the switch lives exactly as long as the window does.
LanguageSwitch::LanguageSwitch(QWidget& window, Options& options)
    : QObject(&window)
    , window(window)
    , options(options) {
    // Every option change reaches here, but only the radiogroup1 key re-applies the language.
    connect(&options, &Options::changed, this, [this](const QString& key) {
        if (key == OptionKey("radiogroup1").name()) RadioGroup1Click();
    });
}

void LanguageSwitch::add(Area area, std::span<const ControlText> texts) {
    // The entry is appended; the stable sort in apply keeps entries of one area in the order they
    // were added.
    entries.push_back({area, texts, {}});
}

void LanguageSwitch::add(Area area, std::function<void(Language)> step) {
    entries.push_back({area, {}, std::move(step)});
}

void LanguageSwitch::RadioGroup1Click() {
    const int selected = options.number("radiogroup1");
    // For example 0 gives English, 1 or 2 give Romanian, and -1 applies nothing.
    if (selected >= 0) apply(selected >= 1 ? Language::Romanian : Language::English);
}

void LanguageSwitch::applyAtStart() {
    // Unlike RadioGroup1Click, a negative setting falls back to English here.
    apply(options.number("radiogroup1") >= 1 ? Language::Romanian : Language::English);
}

void LanguageSwitch::apply(Language language) {
    // A stable sort runs on each call, so areas go in enum order and each area keeps its
    // registration order; rows() later reports the same order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.area < b.area; });
    // The lookup is rebuilt on each call, so controls built since the last switch, such as parts
    // from buildLater, are found.
    const QHash<QString, QObject*> controls = windowControls(window);
    for (const Entry& entry : entries) {
        // An entry has either a step or rows; a step runs before any rows of the same entry.
        if (entry.step) entry.step(language);
        for (const ControlText& row : entry.texts)
            if (QObject* control = controls.value(QString::fromLatin1(row.objectName)))
                ControlTextWidgets::set(*control, row, language);
    }
}

void LanguageSwitch::UpdateHints() {
    const bool enabled = options.flag("checkbox25");
    auto* blocker = new HintBlocker(this);
    const QHash<QString, QObject*> controls = windowControls(window);
    // Only widgets get the filter, so named actions are skipped; HintDisplay::shows decides by
    // control name and the current flag.
    for (auto it = controls.cbegin(); it != controls.cend(); ++it)
        if (it.value()->isWidgetType() && !HintDisplay::shows(it.key(), enabled))
            it.value()->installEventFilter(blocker);
}

std::vector<ControlText> LanguageSwitch::rows() const {
    // Step entries add nothing, so only the fixed rows are listed.
    std::vector<ControlText> all;
    for (const Entry& entry : entries)
        all.insert(all.end(), entry.texts.begin(), entry.texts.end());
    return all;
}

void LanguageWidgets::attach(PageHost& window, const LanguageWidgets::Parts& parts) {
    auto* program = window.findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
    auto* mail = named<QLabel>("Label26", program);
    // The support address becomes a mailto link, used as both target and shown text; opening
    // external links hands the click to the desktop's mail client.
    mail->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(ProgramInfo::supportAddress));
    mail->setOpenExternalLinks(true);
    auto* hotkeys = named<QPushButton>("Button34", program);
    auto* row = new QHBoxLayout;
    row->addWidget(mail);
    row->addStretch();
    row->addWidget(hotkeys);
    // The mail label and Hotkeys button share one row, mail on the left and button pushed right by
    // the stretch, appended below the box's existing contents.
    static_cast<QBoxLayout*>(program->layout())->addLayout(row);
    // Only the recipe is registered here; the dialog is made the first time it is asked for.
    window.addDialog(QStringLiteral("TForm7"), [&window] { return new ShortcutsDialog(&window); });
    QObject::connect(hotkeys, &QPushButton::clicked, &window,
                     [&window] { window.dialog(QStringLiteral("TForm7"))->exec(); });

    // Parts is captured by value; it holds only a reference to the options, which must outlive the
    // deferred build.
    window.buildLater([&window, parts] {
        window.aboutNotebook()->addTab(new LanguagePage(parts.options), QString());
    });
    window.languages().add(LanguageSwitch::Area::About, aboutTexts);
}
