/*
 * Writes the exchange rows to an .xlsx file through libxlsxwriter, whose functions are loaded at
 * run time. workbookLibrary builds one table of resolved functions on first use and keeps it for
 * the rest of the run; write checks it, then lays out a bold title row and one row per exchange
 * row, with numbers where a rate column reads as one.
 */
#include "rates/RatesWorkbook.h"

#include <QFile>
#include <QLibrary>
#include <xlsxwriter.h>

namespace {

// libxlsxwriter (with the zip and crypto libraries it brings) is loaded when the first
// workbook is written, not at every start of the program.
struct WorkbookLibrary {
    // The one availability flag write checks: it stays null unless every function resolved.
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString loadError;

    WorkbookLibrary() {
        // The version from xlsxwriter.h selects the library file of that so-version where the
        // platform names files by version.
        QLibrary library(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION));
        if (!library.load()) {
            loadError = library.errorString();
            return;
        }
        // Each pointer gets the symbol of its own name, typed from its declaration in
        // xlsxwriter.h; QLibrary's destructor does not unload, so the pointers stay valid after
        // library goes out of scope.
        const auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        // The chain stops at the first missing symbol.
        if (!resolve(workbook_new, "workbook_new") ||
            !resolve(workbook_add_worksheet, "workbook_add_worksheet") ||
            !resolve(workbook_add_format, "workbook_add_format") ||
            !resolve(format_set_bold, "format_set_bold") ||
            !resolve(worksheet_write_string, "worksheet_write_string") ||
            !resolve(worksheet_write_number, "worksheet_write_number") ||
            !resolve(workbook_close, "workbook_close") || !resolve(lxw_strerror, "lxw_strerror")) {
            loadError = library.errorString();
            // A partly resolved table counts as missing.
            workbook_new = nullptr;
        }
    }
};

const WorkbookLibrary& workbookLibrary() {
    // Built once, on the first write; a failed load and its error are kept and not retried during
    // the run.
    static const WorkbookLibrary library;
    return library;
}

// A rate as a number when it reads as one, either decimal mark.
std::optional<double> amount(const QString& text) {
    // Either mark gives the same value: "3,5153" and "3.5153" both read as 3.5153.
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
    const WorkbookLibrary& lxw = workbookLibrary();
    if (!lxw.workbook_new) {
        if (error) *error = QStringLiteral("the workbook library is missing: ") + lxw.loadError;
        return false;
    }
    // A missing file makes this a no-op.
    QFile::remove(path);
    lxw_workbook* workbook = lxw.workbook_new(QFile::encodeName(path).constData());
    if (!workbook) {
        if (error) *error = QStringLiteral("the workbook could not be created");
        return false;
    }
    lxw_worksheet* sheet = lxw.workbook_add_worksheet(workbook, "Curs");
    lxw_format* titleFormat = lxw.workbook_add_format(workbook);
    lxw.format_set_bold(titleFormat);
    const QStringList titles = ExchangeTable::columnTitles();
    // Row 0 holds the bold titles; data rows start at 1.
    for (int column = 0; column < titles.size(); ++column)
        lxw.worksheet_write_string(sheet, 0, lxw_col_t(column), titles[column].toUtf8().constData(),
                                   titleFormat);
    for (int index = 0; index < rows.size(); ++index) {
        const ExchangeRow& row = rows[index];
        const QString cells[] = {row.currency, row.code, row.rol, row.ron, row.dif};
        const lxw_row_t line = lxw_row_t(index + 1);
        for (int column = 0; column < 5; ++column) {
            // Currency and code (columns 0 and 1) are always text; ROL, RON and DIF become numbers
            // when they read, e.g. "35153" as 35153, and stay text otherwise. A null format means
            // the default cell format.
            const std::optional<double> number = column >= 2 ? amount(cells[column]) : std::nullopt;
            if (number)
                lxw.worksheet_write_number(sheet, line, lxw_col_t(column), *number, nullptr);
            else
                lxw.worksheet_write_string(sheet, line, lxw_col_t(column),
                                           cells[column].toUtf8().constData(), nullptr);
        }
    }
    // workbook_close writes the file and frees the workbook; once workbook_new succeeded no path
    // returns before it.
    const lxw_error result = lxw.workbook_close(workbook);
    if (result == LXW_NO_ERROR) return true;
    // The library's message for the error code becomes the error text.
    if (error) *error = QString::fromUtf8(lxw.lxw_strerror(result));
    return false;
}
