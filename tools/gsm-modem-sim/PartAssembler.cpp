/*
 * Holds the parts of each concatenated message, keyed by number and reference, until every
 * sequence from 1 to total has a text, then returns the first-arriving part's fields with the
 * texts joined in sequence order.
 */
#include "PartAssembler.h"

namespace modemsim {

std::optional<SubmitMessage> PartAssembler::add(const SubmitMessage& part) {
    const auto& place = part.concatenation;
    if (!place || place->total < 2 || place->sequence < 1 || place->sequence > place->total)
        return part;
    const auto key = std::make_pair(part.number, place->reference);
    Pending& message = pending[key];
    if (message.texts.empty()) {
        message.first = part;
        message.texts.resize(static_cast<std::size_t>(place->total));
    }
    // A part whose total differs from the first one's is dropped without being counted.
    if (message.texts.size() != static_cast<std::size_t>(place->total)) return std::nullopt;
    auto& slot = message.texts[static_cast<std::size_t>(place->sequence - 1)];
    if (!slot) ++message.received; // a repeated part replaces the earlier copy
    slot = part.text;
    if (message.received < place->total) return std::nullopt;

    SubmitMessage whole = message.first;
    whole.text.clear();
    for (const auto& text : message.texts)
        whole.text += *text;
    pending.erase(key);
    return whole;
}

} // namespace modemsim
