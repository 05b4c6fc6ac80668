#include "rates/RatesWorkbook.h"

#include <QFile>
#include <xlsxwriter.h>

namespace {

// A rate as a number when it reads as one, either decimal mark.
std::optional<double> amount(const QString& text) {
    QString pointed = text.trimmed();
    pointed.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(pointed, &ok);
    if (!ok) return std::nullopt;
    return value;
}

} // namespace

bool RatesWorkbook::write(const QList<ExchangeRow>& rows, const QString& path, QString* error) {
    // libxlsxwriter writes beside the target, so an earlier workbook goes first.
    QFile::remove(path);
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        if (error) *error = QStringLiteral("the workbook could not be created");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Curs");
    lxw_format* titleFormat = workbook_add_format(workbook);
    format_set_bold(titleFormat);
    const QStringList titles = ExchangeTable::columnTitles();
    for (int column = 0; column < titles.size(); ++column)
        worksheet_write_string(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(),
                               titleFormat);
    for (int index = 0; index < rows.size(); ++index) {
        const ExchangeRow& row = rows[index];
        const QString cells[] = {row.currency, row.code, row.rol, row.ron, row.dif};
        const lxw_row_t line = lxw_row_t(index + 1);
        for (int column = 0; column < 5; ++column) {
            const std::optional<double> number = column >= 2 ? amount(cells[column]) : std::nullopt;
            if (number)
                worksheet_write_number(sheet, line, lxw_col_t(column), *number, nullptr);
            else
                worksheet_write_string(sheet, line, lxw_col_t(column),
                                       cells[column].toUtf8().constData(), nullptr);
        }
    }
    const lxw_error result = workbook_close(workbook);
    if (result == LXW_NO_ERROR) return true;
    if (error) *error = QString::fromUtf8(lxw_strerror(result));
    return false;
}
