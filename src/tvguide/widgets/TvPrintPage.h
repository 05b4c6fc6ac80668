#pragma once

#include <QStringList>

class QPrinter;

// The printed TV listing: each line at x 100 from y 200 down, one font height and 10 more
// apart, a new page when a line reaches 200 from the page's bottom, and "Printed by Corvex"
// 20 below the last line. Coordinates are the printer's own pixels.
namespace TvPrintPage {

constexpr int left = 100;
constexpr int top = 200;
constexpr int bottomMargin = 200;
constexpr int lineGap = 10;
constexpr int closingGap = 20;
constexpr const char* closingLine = "Printed by Corvex";

// False when the printer could not start the document.
bool print(QPrinter& printer, const QStringList& lines);

} // namespace TvPrintPage
