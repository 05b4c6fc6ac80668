#pragma once

class PageHost;
class AutoText;
class EditorFeature;
class MessageForm;
class Options;

// The editor's controls on the Messages page: the queue label beside the "Message" caption
// and its pop-up menu, the counters, NoSpaces, Add Spaces and the Signature box.
namespace EditorWidgets {
// What these widgets show and change.
struct Parts {
    EditorFeature* editor;
    MessageForm& form;
    Options& options;
    // The "Message" menu adds to AutoText and opens it.
    AutoText& autoText;
};

void attach(PageHost& window, const Parts& parts);
} // namespace EditorWidgets
