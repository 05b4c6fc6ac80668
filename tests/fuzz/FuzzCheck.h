#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: the entry point libFuzzer (or the replay driver) calls, and a
// check that stops the run when an invariant of the reader does not hold, so that libFuzzer
// keeps the input and the replay test fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

inline void fuzzCheck(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut in two at its first zero byte: the reader's text before it, extra choices
// for the target after it. Seeds without a zero byte are all text.
struct FuzzSplit {
    QByteArray text;
    QByteArray extra;
};
inline FuzzSplit fuzzSplit(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    if (zero < 0) return {bytes, {}};
    return {bytes.left(zero), bytes.mid(zero + 1)};
}

// A small number taken from the extra bytes, 0 when there are none.
inline unsigned fuzzNumber(const QByteArray& extra, qsizetype index) {
    return index < extra.size() ? static_cast<unsigned char>(extra[index]) : 0u;
}
