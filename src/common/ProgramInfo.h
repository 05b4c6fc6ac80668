#pragma once

#include <QString>

// The program's fixed identity texts.
namespace ProgramInfo {
inline const QString version = QStringLiteral("4.47");
inline const QString applicationTitle = QStringLiteral("Corvex");
// The main window's caption, which is also the single-instance key.
inline const QString caption = QStringLiteral("Corvex 4.47 by Tamsel");
inline const QString trayHint = QStringLiteral("Corvex 4.47");
inline const QString versionLine = QStringLiteral("Version 4.47 released on 15th November 2006");
inline const QString supportAddress = QStringLiteral("support@corvex.ro");
} // namespace ProgramInfo
