#pragma once

#include <QString>

// The visible text of an HTML page in reading order, as a browser's innerText gives it for
// plain pages: one line per block element, table row and line break; the cells of a row on
// one line, separated by a tab, blocks inside a cell only parting words, while each row of a
// table nested in a cell starts a line of its own; runs of white space folded into one space
// outside <pre>; entities decoded; head, script, style and hidden elements left out.
namespace HtmlText {

QString fromHtml(const QString& html);

} // namespace HtmlText
