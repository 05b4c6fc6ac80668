#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A web form's fields turned into what a browser sends for them: the encoding the form names
// (application/x-www-form-urlencoded, multipart/form-data or text/plain), each text in the
// charset of the form's page. A character the charset lacks goes as "&#N;", and every line
// break as CR LF, as browsers send them.
namespace FormEncoding {

struct Field {
    QString name;
    QString value;
};

struct Body {
    QByteArray contentType; // the Content-Type header's value
    QByteArray bytes;
};

// `enctype` as the form's enctype property reads; another value is taken as the default,
// application/x-www-form-urlencoded. An empty or unknown `charset` is UTF-8.
Body encode(const QList<Field>& fields, const QString& enctype, const QString& charset);
// The fields as a query ("a=1&b=x+y"), as a form sent with GET puts them in its address.
QByteArray urlEncoded(const QList<Field>& fields, const QString& charset);

} // namespace FormEncoding
