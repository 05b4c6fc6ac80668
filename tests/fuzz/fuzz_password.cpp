// Stored passwords: any stored text decodes without harm in both forms; any text the scheme
// takes encodes to the encoded shape and decodes back to itself.
#include "FuzzCheck.h"

#include "settings/PasswordCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzSplit input = fuzzSplit(fuzzBytes(data, size));
    const QString text = QString::fromUtf8(input.text);
    const qint64 key = (fuzzNumber(input.extra, 0) << 8 | fuzzNumber(input.extra, 1)) % 10000;
    const int lengthOffset = int(fuzzNumber(input.extra, 2) % 5);
    const int underscoreOffset = int(fuzzNumber(input.extra, 3));

    // Stored values as they come from a file.
    PasswordCodec::decodeWithKey(text, key, lengthOffset);
    PasswordCodec::isEncodedShape(text, lengthOffset);
    const bool underscoreForm = PasswordCodec::isUnderscoreForm(text);
    const std::optional<QString> older = PasswordCodec::decodeUnderscore(text, underscoreOffset);
    fuzzCheck(!underscoreForm || older.has_value(), "an underscore form does not decode");
    const PasswordCodec codec;
    for (auto field :
         {PasswordCodec::StoredField::MyxListEntry, PasswordCodec::StoredField::UserZapp,
          PasswordCodec::StoredField::ProxyPassword})
        codec.plainText(field, codec.fromStored(field, text));

    // The text as a password to store.
    PasswordCodec::Error error = PasswordCodec::Error::None;
    const std::optional<QString> encoded =
        PasswordCodec::encodeWithKey(text, key, lengthOffset, &error);
    const bool fits = text.toUtf8().size() <= PasswordCodec::maxTextLength;
    fuzzCheck(encoded.has_value() == fits, "a password is refused or taken wrongly");
    if (!encoded || text.isEmpty()) return 0;
    fuzzCheck(PasswordCodec::isEncodedShape(*encoded, lengthOffset),
              "an encoded password does not have the encoded shape");
    fuzzCheck(PasswordCodec::decodeWithKey(*encoded, key, lengthOffset) == text,
              "an encoded password decodes to another text");
    return 0;
}
