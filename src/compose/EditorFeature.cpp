/*
 * Keeps the message counts in step with the message form and writes the editor's text transforms
 * back to it. Every text or operator change in the form reruns Memo1Change, which counts with the
 * selected operator's segment length and emits countChanged. The button handlers only write the
 * form. savedCopy links NoSpaces to the alternate Add Spaces, which restores it.
 */
#include "compose/EditorFeature.h"

#include "compose/TextTransforms.h"
#include "contacts/CurrentAccounts.h"
#include "delivery/MessageForm.h"
#include "delivery/SendFunnel.h"
#include "settings/Options.h"

namespace {

constexpr OptionKey alternateAddSpaces("checkbox21");
constexpr OptionKey uppercaseAfterPunctuation("checkbox6");

} // namespace

EditorFeature::EditorFeature(const Services& services)
    : services(services) {
    connect(&services.form, &MessageForm::messageChanged, this, &EditorFeature::Memo1Change);
    // The counters describe the operator that will send, not the one chosen when last typed.
    connect(&services.form, &MessageForm::operatorChanged, this, &EditorFeature::Memo1Change);
    // Counts once here so count() is valid before any change signal arrives.
    Memo1Change();
}

EditorFeature::~EditorFeature() = default;

int EditorFeature::segment() const {
    return services.form.selectedOperator() == Operator::Zapp ? SendFunnel::zappSegment
                                                              : SendFunnel::myxSegment;
}

void EditorFeature::Memo1Change() {
    current = MessageCounter::count(services.form.message(), segment());
    Q_EMIT countChanged(current);
}

void EditorFeature::Button7Click() {
    const QString text = services.form.message();
    // An empty message leaves savedCopy as it was.
    if (text.isEmpty()) return;
    if (services.options.flag(alternateAddSpaces)) savedCopy = text;
    services.form.setMessage(TextTransforms::withoutSpaces(text));
}

void EditorFeature::Button22Click() {
    if (services.options.flag(alternateAddSpaces)) {
        // With nothing saved yet, the alternate Add Spaces leaves the text alone rather than
        // clearing it.
        if (!savedCopy.isEmpty()) services.form.setMessage(savedCopy);
        return;
    }
    services.form.setMessage(TextTransforms::withSpacesAdded(
        services.form.message(), services.options.flag(uppercaseAfterPunctuation)));
}

void EditorFeature::ANSIFormat1Click() {
    services.form.setMessage(TextTransforms::FormatANSI(services.form.message()));
}

void EditorFeature::CheckBox41Click(bool ticked) {
    const QString signature = services.accounts.signature();
    const QString text = services.form.message();
    if (signature.isEmpty()) return;
    // Unticking removes only an exact trailing signature: with signature "--Ann", "Hi--Ann"
    // becomes "Hi", but an edited ending stays.
    if (ticked)
        services.form.appendToMessage(signature);
    else if (text.endsWith(signature))
        services.form.setMessage(text.chopped(signature.size()));
}
