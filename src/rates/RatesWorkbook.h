#pragma once

#include "rates/ExchangeTable.h"

// The exchange table as an .xlsx workbook: one sheet, the column titles in the first row, the
// rates below them as numbers.
namespace RatesWorkbook {
bool write(const QList<ExchangeRow>& rows, const QString& path, QString* error = nullptr);
}
