/*
 * Paints the listing lines onto the printer at fixed printer-pixel positions, starting a new page
 * as each one fills, and ends with a closing line.
 */
#include "tvguide/widgets/TvPrintPage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {

// Text placed with its top at y, as the listing's coordinates mean it.
void drawLine(QPainter& painter, int y, const QString& text) {
    // drawText takes the baseline, so the ascent is added to put the text's top at y.
    painter.drawText(TvPrintPage::left, y + painter.fontMetrics().ascent(), text);
}

} // namespace

bool TvPrintPage::print(QPrinter& printer, const QStringList& lines) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int step = std::abs(painter.fontMetrics().height()) + lineGap;
    const int pageEnd = printer.height() - bottomMargin;
    int y = top;
    const auto nextPageWhenFull = [&] {
        // The check follows each line. On a page 3000 high, pageEnd is 2800; with a step of 60,
        // lines sit at 200 through 2780, so 44 fit before y reaches 2840 and a new page begins.
        if (y < pageEnd) return;
        printer.newPage();
        y = top;
    };
    for (const QString& line : lines) {
        drawLine(painter, y, line);
        y += step;
        nextPageWhenFull();
    }
    nextPageWhenFull();
    // With no lines at all, the closing line still prints, at 220 on the first page.
    drawLine(painter, y + closingGap, QString::fromLatin1(closingLine));
    // The result of ending the painter is what the caller gets.
    return painter.end();
}
