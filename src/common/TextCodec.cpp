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

// The length of the UTF-8 sequence that starts at `at`, or 0 when none starts there. `cut` is
// set when the bytes end inside a sequence that was valid as far as it went.
int utf8SequenceAt(QByteArrayView bytes, qsizetype at, bool& cut) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // no overlong form
        if (lead == 0xED) high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    } else
        return 0;
    for (int i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) {
            cut = true;
            return 0;
        }
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

enum class LineForm { Utf8, Cut, Other };

// Whether a line is valid UTF-8, or valid UTF-8 up to `cutAt` where the text ends.
LineForm utf8LineForm(QByteArrayView text, qsizetype begin, qsizetype end, qsizetype& cutAt) {
    for (qsizetype at = begin; at < end;) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        bool cut = false;
        const int length = utf8SequenceAt(text.first(end), at, cut);
        if (length == 0) {
            cutAt = at;
            return cut && end == text.size() ? LineForm::Cut : LineForm::Other;
        }
        at += length;
    }
    return LineForm::Utf8;
}

TextCodec::SettingsText eightBitToUtf8(const QByteArray& file) {
    using TextCodec::FoundEncoding;
    // A zero byte is damage, never a settings text: dropped, so that what is written back
    // reads as 8-bit text again, whatever the program removes around it.
    const QByteArray bytes = file.contains('\0') ? QByteArray(file).replace('\0', "") : file;
    const QByteArrayView text(bytes);
    QByteArray out; // filled only once a line is not UTF-8
    bool copying = false;
    bool windows1250 = false;
    qsizetype cutLine = -1;
    qsizetype cutAt = -1;
    for (qsizetype pos = 0; pos < text.size();) {
        const TextCodec::LineBreak lineBreak = TextCodec::findLineBreak(text, pos);
        qsizetype invalidAt = -1;
        const LineForm form = utf8LineForm(text, pos, lineBreak.end, invalidAt);
        if (form == LineForm::Cut) {
            cutLine = pos;
            cutAt = invalidAt;
        } else if (form == LineForm::Other) {
            if (!copying) {
                out.reserve(bytes.size() + bytes.size() / 4);
                out.append(text.first(pos));
                copying = true;
            }
            windows1250 = true;
            out += TextCodec::fromWindows1250(text.sliced(pos, lineBreak.end - pos)).toUtf8();
            out.append(text.sliced(lineBreak.end, lineBreak.next - lineBreak.end));
        } else if (copying)
            out.append(text.sliced(pos, lineBreak.next - pos));
        pos = lineBreak.next;
    }
    if (cutLine >= 0) {
        // The cut line is the last one: nothing of it is in `out` yet.
        if (!copying) out = bytes.first(cutLine);
        copying = true;
        if (windows1250) {
            out += TextCodec::fromWindows1250(text.sliced(cutLine)).toUtf8();
        } else {
            out.append(text.sliced(cutLine, cutAt - cutLine));
            out += "\xEF\xBF\xBD";
        }
    }
    if (!copying) return {bytes, FoundEncoding::Utf8};
    return {out, windows1250 ? FoundEncoding::Windows1250Lines : FoundEncoding::Utf8Cut};
}

// UTF-16 without a byte order mark, told by its zero bytes, or wide text of another form.
std::optional<TextCodec::FoundEncoding> wideTextWithoutMark(QByteArrayView bytes) {
    using TextCodec::FoundEncoding;
    if (!bytes.contains('\0')) return std::nullopt;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0') ++(i % 2 == 0 ? zeroEven : zeroOdd);
    // Mostly ASCII text, as a settings file is: most high bytes zero, hardly any low one.
    // (Zero bytes in at least a quarter of the bytes, else the text is 8-bit text below.)
    if (zeroOdd * 4 >= bytes.size() && zeroEven * 8 <= zeroOdd) return FoundEncoding::Utf16LE;
    if (zeroEven * 4 >= bytes.size() && zeroOdd * 8 <= zeroEven) return FoundEncoding::Utf16BE;
    // A stray zero byte is damage within 8-bit text; many of them are no 8-bit text at all.
    if ((zeroEven + zeroOdd) * 4 >= bytes.size()) return FoundEncoding::Unreadable;
    return std::nullopt;
}

} // namespace

QString TextCodec::encodingName(FoundEncoding encoding) {
    switch (encoding) {
    case FoundEncoding::Utf8:
        return QStringLiteral("utf-8");
    case FoundEncoding::Utf8Cut:
        return QStringLiteral("utf-8-cut");
    case FoundEncoding::Windows1250Lines:
        return QStringLiteral("windows-1250");
    case FoundEncoding::Utf16LE:
        return QStringLiteral("utf-16le");
    case FoundEncoding::Utf16BE:
        return QStringLiteral("utf-16be");
    case FoundEncoding::Utf32LE:
        return QStringLiteral("utf-32le");
    case FoundEncoding::Utf32BE:
        return QStringLiteral("utf-32be");
    case FoundEncoding::Unreadable:
        break;
    }
    return QStringLiteral("unreadable");
}

TextCodec::SettingsText TextCodec::settingsToUtf8(const QByteArray& bytes) {
    std::optional<FoundEncoding> wide;
    QStringConverter::Encoding decoding = QStringConverter::Utf16LE;
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        if (*marked == QStringConverter::Utf8) return eightBitToUtf8(bytes);
        decoding = *marked;
        wide = *marked == QStringConverter::Utf16LE   ? FoundEncoding::Utf16LE
               : *marked == QStringConverter::Utf16BE ? FoundEncoding::Utf16BE
               : *marked == QStringConverter::Utf32LE ? FoundEncoding::Utf32LE
                                                      : FoundEncoding::Utf32BE;
    } else {
        wide = wideTextWithoutMark(bytes);
        if (!wide) return eightBitToUtf8(bytes);
        if (*wide == FoundEncoding::Unreadable) return {{}, FoundEncoding::Unreadable};
        decoding =
            *wide == FoundEncoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    }
    // The byte order mark, when there is one, is dropped; so is a last byte cut in half.
    QStringDecoder decoder(decoding);
    const QByteArrayView whole(bytes);
    const qsizetype unit =
        decoding == QStringConverter::Utf32LE || decoding == QStringConverter::Utf32BE ? 4 : 2;
    QString text = withoutLoneSurrogates(decoder.decode(whole.first(whole.size() / unit * unit)));
    text.remove(QChar(0)); // as in 8-bit text
    return {text.toUtf8(), *wide};
}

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
