#pragma once

#include <QString>

// A page's text without its HTML tags, as the rate and weather readers search it. Everything
// from "<" to the next ">" goes; entities are not decoded and line breaks stay. Where the
// character 13 places after a tag's ">" is "1", one space takes the tag's place, which keeps
// the numbers of a table row apart.
QString StripTags(const QString& page);
