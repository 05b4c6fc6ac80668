#pragma once

#include <QString>

#include <functional>

namespace DateFormat {

// A QLocale date or time format with each run of one letter ("d", "MM", "yyyy", "AP") replaced
// by edit(letter, run length); quoted text and the characters between fields stay as they are.
QString rewrite(const QString& format,
                const std::function<QString(QChar letter, qsizetype count)>& edit);

} // namespace DateFormat
