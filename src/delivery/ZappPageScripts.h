#pragma once

#include <QString>

// The scripts the Zapp session runs in the portal's pages, in the browser's isolated world:
// the page's own scripts can neither see nor replace what they use.
namespace ZappPageScripts {

// One page step, a function of one argument:
//   {origin, smsStep, logIn, msisdn, message, user, password}
// It answers {tooLarge} when the size watch stopped the page; {smsForm: {action, method,
// enctype, charset, page, fields: [[name, value]...]}} when it filled in the SMS form, which the
// program then sends itself; {loggedIn} when it submitted the login form; {loginForm} when it
// found a login form it was not to fill in; and {} when it did nothing.
extern const QString pageStep;

// Runs in every new document: counts the markup the parser adds (characters of text, tag names
// and attributes) and stops the page's loading once it passes `limit` characters.
QString sizeWatch(qint64 limit);

} // namespace ZappPageScripts
