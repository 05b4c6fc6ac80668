#pragma once

class PageHost;
class ContactsFeature;
class CurrentAccounts;
class MessageForm;
class Options;

// The widgets of this feature, placed into the main window: the account managers, the phone
// book and AutoText dialogs (created hidden), the recipient row's phone-book controls, the
// account row, and the current accounts' controls among the hidden controls.
namespace ContactsWidgets {
// What these widgets show and change.
struct Parts {
    ContactsFeature* contacts;
    CurrentAccounts& accounts;
    MessageForm& form;
    Options& options;
};

void attach(PageHost& window, const Parts& parts);
} // namespace ContactsWidgets
