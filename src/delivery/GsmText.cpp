#include "delivery/GsmText.h"

#include <QHash>
#include <optional>

namespace {

// Latin-1 characters of the GSM default alphabet besides the plain ASCII it shares.
const QString gsmLatin1Letters = QStringLiteral(u"£¥èéùìòÇØøÅåÆæßÉ¤¡ÄÖÑÜ§¿äöñüà");

bool isCarried(QChar c) {
    const char16_t code = c.unicode();
    if (code == u'\n' || code == u'\r') return true;
    if (code >= 0x20 && code < 0x7F)
        return !QStringView(u"[\\]^`{|}~").contains(c); // the extension table gsmlib lacks
    return gsmLatin1Letters.contains(c);
}

// Signs that have a plain counterpart rather than a base letter.
const QHash<char16_t, QString>& plainForms() {
    static const QHash<char16_t, QString> forms = {
        {u'[', "("},        {u']', ")"},        {u'{', "("},        {u'}', ")"},
        {u'\\', "/"},       {u'|', "/"},        {u'~', "-"},        {u'^', "'"},
        {u'`', "'"},        {u'\t', " "},       {u'\u00A0', " "},   {u'\u2007', " "},
        {u'\u202F', " "},   {u'\u2009', " "},   {u'\u2018', "'"},   {u'\u2019', "'"},
        {u'\u201A', "'"},   {u'\u201B', "'"},   {u'\u2032', "'"},   {u'\u00B4', "'"},
        {u'\u201C', "\""},  {u'\u201D', "\""},  {u'\u201E', "\""},  {u'\u201F', "\""},
        {u'\u2033', "\""},  {u'\u00AB', "\""},  {u'\u00BB', "\""},  {u'\u2039', "'"},
        {u'\u203A', "'"},   {u'\u2010', "-"},   {u'\u2011', "-"},   {u'\u2012', "-"},
        {u'\u2013', "-"},   {u'\u2014', "-"},   {u'\u2015', "-"},   {u'\u2212', "-"},
        {u'\u00AD', ""},    {u'\u2026', "..."}, {u'\u2022', "*"},   {u'\u00B7', "."},
        {u'\u00D7', "x"},   {u'\u00F7', "/"},   {u'\u00B0', "o"},   {u'\u20AC', "EUR"},
        {u'\u00A9', "(c)"}, {u'\u00AE', "(R)"}, {u'\u2122', "TM"},  {u'\u00A2', "c"},
        {u'\u00B5', "u"},   {u'\u00D0', "D"},   {u'\u00F0', "d"},   {u'\u00DE', "Th"},
        {u'\u00FE', "th"},  {u'\u0141', "L"},   {u'\u0142', "l"},   {u'\u0110', "D"},
        {u'\u0111', "d"},   {u'\u0152', "OE"},  {u'\u0153', "oe"},  {u'\u0131', "i"},
        {u'\u00AA', "a"},   {u'\u00BA', "o"},   {u'\u00B9', "1"},   {u'\u00B2', "2"},
        {u'\u00B3', "3"},   {u'\u00BC', "1/4"}, {u'\u00BD', "1/2"}, {u'\u00BE', "3/4"},
        {u'\u00A6', "/"},   {u'\u00A8', "\""},  {u'\u00AF', "-"},   {u'\u00B8', ","},
        {u'\u00AC', "-"},   {u'\u00B1', "+-"},
    };
    return forms;
}

// A letter with a diacritic the alphabet lacks becomes its base letter ("ţ" to "t").
QString baseLetter(QChar c) {
    QString base;
    for (QChar part : QString(c).normalized(QString::NormalizationForm_KD))
        if (part.category() != QChar::Mark_NonSpacing && part.category() != QChar::Mark_Enclosing)
            base += part;
    return base;
}

} // namespace

namespace {

// The form of one character (a surrogate pair counts as one) that the alphabet carries:
// itself, its plain counterpart or its base letter; nothing when it has none.
std::optional<QString> carriedForm(QStringView character) {
    if (character.size() != 1) return std::nullopt; // outside the basic plane: emoji and such
    const QChar c = character.front();
    if (isCarried(c)) return QString(c);
    if (const auto plain = plainForms().constFind(c.unicode()); plain != plainForms().cend())
        return *plain;
    const QString base = baseLetter(c);
    const bool baseCarried = !base.isEmpty() && std::all_of(base.begin(), base.end(), isCarried);
    return baseCarried ? std::optional(base) : std::nullopt;
}

// Calls `visit` with each character of the text, a surrogate pair as one.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        visit(QStringView(text).mid(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
}

} // namespace

QString GsmText::folded(const QString& text) {
    QString result;
    result.reserve(text.size());
    forEachCharacter(text, [&result](QStringView character) {
        result += carriedForm(character).value_or(QStringLiteral("?"));
    });
    return result;
}

QString GsmText::uncarried(const QString& text) {
    QString result;
    forEachCharacter(text, [&result](QStringView character) {
        if (!carriedForm(character) && !result.contains(character)) result += character;
    });
    return result;
}

QByteArray GsmText::toGsmLatin1(const QString& text) {
    return folded(text).toLatin1();
}
