#pragma once

#include <QString>
#include <QStringList>

// The Romanian towns of the weather forecast: the program's own list, never fetched.
namespace TownList {

int count();
// Empty for an index outside the list.
QString name(int index);
QStringList names();

} // namespace TownList
