#include "common/TextCodec.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr char16_t codeOf(char c) {
    return static_cast<unsigned char>(c);
}
constexpr char16_t codeOf(QChar c) {
    return c.unicode();
}

template <typename Text> TextCodec::LineBreak lineBreakIn(Text text, qsizetype from) {
    using enum TextCodec::LineEnd;
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        const char16_t c = codeOf(text[i]);
        if (c == u'\n') return {i, i + 1, Lf};
        if (c == u'\r') {
            if (i + 1 < size && codeOf(text[i + 1]) == u'\n') return {i, i + 2, CrLf};
            return {i, i + 1, Cr};
        }
    }
    return {size, size, None};
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// Windows-1250 bytes 0x80..0xFF. The five bytes the code page leaves undefined map to the
// control character of the same number, as Windows converts them.
constexpr char16_t kWindows1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// A UTF-16 file may hold half of a surrogate pair, which the decoder keeps. Such a text
// could not be written back in UTF-8 as it was read: it reads as the replacement character.
QString withoutLoneSurrogates(QString text) {
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
            ++index;
        else if (c.isSurrogate())
            text[index] = QChar::ReplacementCharacter;
    }
    return text;
}

bool isWindows1250(QByteArrayView charset) {
    const QByteArray name = charset.toByteArray().toLower();
    return name == "windows-1250" || name == "cp1250" || name == "x-cp1250";
}

// Through the C library's converters, into UTF-8.
std::optional<QString> throughIconv(QByteArrayView charset, QByteArrayView bytes) {
    // "//" would add conversion flags to the name.
    if (charset.isEmpty() || charset.contains('/')) return std::nullopt;
    const QByteArray name = charset.toByteArray();
    const iconv_t converter = iconv_open("UTF-8", name.constData());
    if (converter == iconv_t(-1)) return std::nullopt;
    QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t toLeft = size_t(out.size());
    const auto makeRoom = [&](qsizetype wanted) {
        if (toLeft >= size_t(wanted)) return;
        const qsizetype used = to - out.data();
        out.resize(out.size() * 2 + wanted);
        to = out.data() + used;
        toLeft = size_t(out.size() - used);
    };
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &to, &toLeft) != size_t(-1)) break;
        if (errno == E2BIG) {
            makeRoom(64);
            continue;
        }
        // A byte that starts no character here, or a character cut off at the end.
        makeRoom(3);
        memcpy(to, "\xEF\xBF\xBD", 3);
        to += 3;
        toLeft -= 3;
        ++in;
        --inLeft;
    }
    makeRoom(64);
    iconv(converter, nullptr, nullptr, &to, &toLeft); // ends a shift state
    iconv_close(converter);
    out.truncate(to - out.data());
    return QString::fromUtf8(out);
}

} // namespace

std::optional<QString> TextCodec::decodeCharset(QByteArrayView charset, QByteArrayView bytes) {
    // As Windows converts it, the undefined bytes included.
    if (isWindows1250(charset)) return fromWindows1250(bytes);
    QStringDecoder decoder(charset.toByteArray().constData());
    if (decoder.isValid()) return decoder.decode(bytes);
    return throughIconv(charset, bytes);
}

QByteArray TextCodec::declaredCharset(QByteArrayView contentType, QByteArrayView body) {
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QByteArrayView text : {contentType, body.first(qMin(body.size(), 4096))}) {
        const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
        if (match.hasMatch()) return match.captured(1).toLatin1().toLower();
    }
    return {};
}

std::optional<QString> TextCodec::decodePage(QByteArrayView contentType, QByteArrayView body,
                                             QString* whyNot) {
    const QByteArray charset = declaredCharset(contentType, body);
    if (charset.isEmpty()) return decode8Bit(body);
    std::optional<QString> text = decodeCharset(charset, body);
    if (!text && whyNot)
        *whyNot = QStringLiteral(
                      "the page is written in the charset \"%1\", which no converter here knows")
                      .arg(QString::fromLatin1(charset));
    return text;
}

bool TextCodec::isValidUtf8(QByteArrayView bytes) {
    if (isAscii(bytes)) return true;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

QString TextCodec::fromWindows1250(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = QChar(code < 0x80 ? char16_t(code) : kWindows1250High[code - 0x80]);
    }
    return text;
}

QString TextCodec::decode8Bit(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? fromWindows1250(bytes) : text;
}

QString TextCodec::decodeFile(QByteArrayView bytes) {
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked); // drops the byte order mark
        return withoutLoneSurrogates(decoder.decode(bytes));
    }
    return decode8Bit(bytes);
}

QByteArray TextCodec::fileToUtf8(const QByteArray& bytes) {
    const auto marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) return decodeFile(bytes).toUtf8();
    if (marked || isValidUtf8(bytes)) return bytes;
    return fromWindows1250(bytes).toUtf8();
}

TextCodec::LineBreak TextCodec::findLineBreak(QByteArrayView text, qsizetype from) {
    return lineBreakIn(text, from);
}

TextCodec::LineBreak TextCodec::findLineBreak(QStringView text, qsizetype from) {
    return lineBreakIn(text, from);
}

QStringList TextCodec::splitLines(QStringView text) {
    QStringList lines;
    for (qsizetype pos = 0; pos < text.size();) {
        const LineBreak lineBreak = findLineBreak(text, pos);
        lines.append(text.sliced(pos, lineBreak.end - pos).toString());
        pos = lineBreak.next;
    }
    return lines;
}

QStringList TextCodec::fileLines(QByteArrayView bytes) {
    return splitLines(decodeFile(bytes));
}
