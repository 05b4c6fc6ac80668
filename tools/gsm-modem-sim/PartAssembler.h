#pragma once

#include "SubmitPdu.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace modemsim {

// Joins the parts of a concatenated SMS as the recipient's phone shows them: one message,
// once its last missing part has arrived, whatever the order the parts came in.
class PartAssembler {
public:
    // The whole message when `part` completes one; a message without (usable) concatenation
    // comes back as it is.
    std::optional<SubmitMessage> add(const SubmitMessage& part);

private:
    struct Pending {
        SubmitMessage first;
        std::vector<std::optional<std::string>> texts;
        int received = 0;
    };
    std::map<std::pair<std::string, int>, Pending> pending; // by number and reference
};

} // namespace modemsim
