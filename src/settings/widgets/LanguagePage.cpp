/*
 * Shows the radiogroup1 option as two exclusive radio buttons inside a group box. A click writes
 * the button's id to Options, and any later change to that key is shown again, so the buttons stay
 * in step with other code that sets the language.
 */
#include "settings/widgets/LanguagePage.h"

#include "common/widgets/NamedWidget.h"
#include "settings/Options.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

LanguagePage::LanguagePage(Options& options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet15"));
    auto* selector = named<QGroupBox>("RadioGroup1", this);
    auto* selectorLayout = new QVBoxLayout(selector);
    entries = new QButtonGroup(this);
    for (const char* name : {"RadioGroup1English", "RadioGroup1Romanian"}) {
        auto* entry = named<QRadioButton>(name, selector);
        // The id is the number of buttons already added, so English gets 0 and Romanian 1,
        // matching the stored language values.
        entries->addButton(entry, entries->buttons().size());
        selectorLayout->addWidget(entry);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(selector);
    layout->addStretch();

    constexpr OptionKey key("radiogroup1");
    showChoice(options.number(key));
    connect(entries, &QButtonGroup::idClicked, this,
            [&options, key](int index) { options.setValue(key, index); });
    // Only changes to radiogroup1 are shown again; using this page as the context ends the
    // connection when the page is destroyed.
    connect(&options, &Options::changed, this, [this, &options, key](const QString& changed) {
        if (changed == key.name()) showChoice(options.number(key));
    });
}

// Any stored value above the last entry selects the last one.
void LanguagePage::showChoice(int index) {
    // Negative values, such as the -1 that bounded(-1, 1) lets through, mean no language is chosen
    // and are shown with no button checked.
    if (index < 0) {
        // An exclusive group keeps one button checked; let go of it to show none.
        entries->setExclusive(false);
        for (QAbstractButton* entry : entries->buttons())
            entry->setChecked(false);
        entries->setExclusive(true);
        return;
    }
    // After the negative case has returned, the clamp keeps the index within 0 to 1, so button()
    // always finds an entry here.
    entries->button(std::min<int>(index, int(entries->buttons().size()) - 1))->setChecked(true);
}
