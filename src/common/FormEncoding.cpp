/*
 * Turns form fields into the bytes and Content-Type a browser would send. Each name and value is
 * first normalized to CR LF, then converted by an Encoder into the page's charset, and finally
 * serialized for the enctype: percent-encoded pairs joined by "&", multipart parts under a random
 * boundary, or plain "name=value" lines. One Encoder, and so one iconv handle, serves all fields
 * of a call and is closed when the call returns.
 */
#include "common/FormEncoding.h"

#include <QRandomGenerator>
#include <iconv.h>

namespace FormEncoding {

namespace {

// Trimmed and lowercased first, so " UTF8 " counts; an empty name counts too.
bool isUtf8(const QString& charset) {
    const QString name = charset.trimmed().toLower();
    return name.isEmpty() || name == QLatin1String("utf-8") || name == QLatin1String("utf8");
}

// CR, LF and CR LF all become CR LF.
QString crLf(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            // "a\r\nb" yields one CR LF, while "a\n\rb" yields two, since the LF and the lone CR
            // each become one.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            result += QLatin1String("\r\n");
        } else if (text[i] == u'\n') {
            result += QLatin1String("\r\n");
        } else {
            result += text[i];
        }
    }
    return result;
}

// The text in `charset`, one character at a time, so that a character the charset lacks can
// go as a numeric reference; the C library's iconv knows the charsets pages name. A charset it
// does not know is taken as UTF-8.
class Encoder {
public:
    explicit Encoder(const QString& charset) {
        // iconv_open returns (iconv_t)-1 for a charset it does not know, which leaves the
        // converter invalid and every text going out as UTF-8.
        if (!isUtf8(charset))
            converter = iconv_open(charset.trimmed().toLatin1().constData(), "UTF-8");
    }
    ~Encoder() {
        if (converter != invalid) iconv_close(converter);
    }
    // Copies are forbidden so that one handle is never closed twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    QByteArray operator()(const QString& text) const {
        if (converter == invalid) return text.toUtf8();
        QByteArray result;
        // Per code point, so a surrogate pair converts as one character.
        for (const char32_t character : text.toUcs4()) {
            QByteArray in = QString::fromUcs4(&character, 1).toUtf8();
            char out[16];
            char* input = in.data();
            size_t inLeft = size_t(in.size());
            char* output = out;
            size_t outLeft = sizeof out;
            // Returns the converter to its initial state so each character converts on its own.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            // An unconvertible or half-converted character goes as its decimal code point: "€"
            // (U+20AC) in ISO-8859-1 becomes "&#8364;".
            if (iconv(converter, &input, &inLeft, &output, &outLeft) == size_t(-1) || inLeft != 0)
                result += "&#" + QByteArray::number(quint32(character)) + ';';
            else
                result.append(out, qsizetype(sizeof out - outLeft));
        }
        return result;
    }

private:
    static inline const iconv_t invalid = iconv_t(-1);
    iconv_t converter = invalid;
};

// The urlencoded serializer: letters, digits and "*-._" as they are, a space as "+", every
// other byte as %XX.
QByteArray percentEncoded(const QByteArray& bytes) {
    // Letters and digits stay unencoded by default; "~" is forced to be encoded and the space is
    // kept so it can become "+": "a b~" gives "a+b%7E". A literal "+" was already "%2B" before the
    // replace, so it survives.
    QByteArray result = bytes.toPercentEncoding(" *-._", "~");
    result.replace(' ', '+');
    return result;
}

QByteArray quotedName(QByteArray name) {
    // Stops a name from closing its quoted string or its header line; crLf has already made every
    // break CR LF, so a break becomes "%0D%0A".
    name.replace('"', "%22");
    name.replace('\r', "%0D");
    name.replace('\n', "%0A");
    return name;
}

QByteArray multipart(const QList<Field>& fields, const Encoder& encode, QByteArray& boundary) {
    // A random 64-bit number in base 36 (at most 13 digits) after a fixed prefix; the caller needs
    // it for the Content-Type.
    boundary =
        "----CorvexFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    QByteArray body;
    for (const Field& field : fields) {
        // Each part has only a Content-Disposition header with the name, a blank line, then the
        // value, which is not escaped.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                quotedName(encode(crLf(field.name))) + "\"\r\n\r\n" + encode(crLf(field.value)) +
                "\r\n";
    }
    // With no fields the body is the closing delimiter alone.
    return body + "--" + boundary + "--\r\n";
}

} // namespace

QByteArray urlEncoded(const QList<Field>& fields, const QString& charset) {
    const Encoder encode(charset);
    QByteArrayList pairs;
    for (const Field& field : fields)
        pairs.append(percentEncoded(encode(crLf(field.name))) + '=' +
                     percentEncoded(encode(crLf(field.value))));
    // An empty field list gives an empty query.
    return pairs.join('&');
}

Body encode(const QList<Field>& fields, const QString& enctype, const QString& charset) {
    // Any enctype other than the two checked here, an empty one included, falls through to
    // urlencoded.
    const QString type = enctype.trimmed().toLower();
    // Only the text/plain Content-Type uses this name; every UTF-8 spelling becomes "UTF-8".
    const QByteArray charsetName = isUtf8(charset) ? "UTF-8" : charset.trimmed().toLatin1();
    if (type == QLatin1String("multipart/form-data")) {
        const Encoder encode(charset);
        QByteArray boundary;
        const QByteArray bytes = multipart(fields, encode, boundary);
        return {"multipart/form-data; boundary=" + boundary, bytes};
    }
    if (type == QLatin1String("text/plain")) {
        const Encoder encode(charset);
        QByteArray bytes;
        for (const Field& field : fields)
            bytes += encode(crLf(field.name)) + '=' + encode(crLf(field.value)) + "\r\n";
        return {"text/plain; charset=" + charsetName, bytes};
    }
    // This Content-Type names no charset.
    return {"application/x-www-form-urlencoded", urlEncoded(fields, charset)};
}

} // namespace FormEncoding
