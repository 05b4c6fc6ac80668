#include "compose/EditorFeature.h"

#include "app/CorvexCore.h"
#include "compose/TextTransforms.h"

namespace {

constexpr OptionKey alternateAddSpaces("checkbox21");
constexpr OptionKey uppercaseAfterPunctuation("checkbox6");

} // namespace

EditorFeature::EditorFeature(CorvexCore& core)
    : core(core) {
    core.funnel->featureHooks().formatAnsi = &TextTransforms::FormatANSI;
    connect(&core.form, &MessageForm::messageChanged, this, &EditorFeature::Memo1Change);
    // The counters describe the operator that will send, not the one chosen when last typed.
    connect(&core.form, &MessageForm::operatorChanged, this, &EditorFeature::Memo1Change);
    Memo1Change();
}

EditorFeature::~EditorFeature() = default;

int EditorFeature::segment() const {
    return core.form.selectedOperator() == Operator::Zapp ? SendFunnel::zappSegment
                                                          : SendFunnel::myxSegment;
}

void EditorFeature::Memo1Change() {
    current = MessageCounter::count(core.form.message(), segment());
    Q_EMIT countChanged(current);
}

void EditorFeature::Button7Click() {
    const QString text = core.form.message();
    if (text.isEmpty()) return;
    if (core.options.flag(alternateAddSpaces)) savedCopy = text;
    core.form.setMessage(TextTransforms::withoutSpaces(text));
}

void EditorFeature::Button22Click() {
    if (core.options.flag(alternateAddSpaces)) {
        if (!savedCopy.isEmpty()) core.form.setMessage(savedCopy);
        return;
    }
    core.form.setMessage(TextTransforms::withSpacesAdded(
        core.form.message(), core.options.flag(uppercaseAfterPunctuation)));
}

void EditorFeature::ANSIFormat1Click() {
    core.form.setMessage(TextTransforms::FormatANSI(core.form.message()));
}

void EditorFeature::CheckBox41Click(bool ticked) {
    const QString signature = core.accounts.signature();
    const QString text = core.form.message();
    if (signature.isEmpty()) return;
    if (ticked)
        core.form.appendToMessage(signature);
    else if (text.endsWith(signature))
        core.form.setMessage(text.chopped(signature.size()));
}
