#pragma once

#include <QString>
#include <functional>

// Starts what a reminder names: an executable program is started on its own with the
// parameters split into arguments as a command line would split them (quotes group words),
// never through a shell; anything else (a document, a web address) is handed to
// `openDocument`, the desktop's default handler.
namespace ProgramStart {

// False when nothing could be started or opened.
bool start(const QString& program, const QString& parameters,
           const std::function<bool(const QString& target)>& openDocument);

} // namespace ProgramStart
