#pragma once

#include <QByteArrayView>
#include <QString>

// Text files may come from the Windows program (Windows-1250) or from here (UTF-8).
namespace TextCodec {

bool isValidUtf8(QByteArrayView bytes);
QString fromWindows1250(QByteArrayView bytes);
// UTF-8 when the bytes are valid UTF-8, else Windows-1250.
QString decode8Bit(QByteArrayView bytes);

} // namespace TextCodec
