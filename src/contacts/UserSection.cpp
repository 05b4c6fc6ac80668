/*
 * Moves the "User" section's account keys into and out of CurrentAccounts, passing each password
 * through PasswordCodec under its own stored field, MyX under "s31" and Zapp under "s32".
 */
#include "contacts/UserSection.h"

#include "contacts/CurrentAccounts.h"
#include "delivery/MessageForm.h"
#include "settings/IniDocument.h"
#include "settings/PasswordCodec.h"

namespace {
const QString section = QStringLiteral("User");
using Field = PasswordCodec::StoredField;
} // namespace

void UserSection::read(const IniDocument& settings, const PasswordCodec& codec,
                       CurrentAccounts& accounts) {
    accounts.setMyX(
        settings.readString(section, QStringLiteral("nameutil")),
        codec.fromStored(Field::UserMyx, settings.readString(section, QStringLiteral("s31"))));
    accounts.setZapp(
        settings.readString(section, QStringLiteral("nameutilz")),
        codec.fromStored(Field::UserZapp, settings.readString(section, QStringLiteral("s32"))));
}

bool UserSection::SavePass(IniDocument& settings, const PasswordCodec& codec,
                           const CurrentAccounts& accounts, Operator selected) {
    // Both passwords are encoded before any key is written, so a failing password leaves the
    // settings unchanged.
    const auto myxPassword = codec.toStored(Field::UserMyx, accounts.myxPassword());
    const auto zappPassword = codec.toStored(Field::UserZapp, accounts.zappPassword());
    if (!myxPassword || !zappPassword) return false;
    // Each flag is true only for its own operator, so at most one of the two is set.
    settings.writeBool(section, QStringLiteral("radiobutton1"), selected == Operator::MyX);
    settings.writeBool(section, QStringLiteral("radiobutton2"), selected == Operator::Zapp);
    settings.writeString(section, QStringLiteral("nameutil"), accounts.myxUser());
    settings.writeString(section, QStringLiteral("nameutilz"), accounts.zappUser());
    settings.writeString(section, QStringLiteral("s31"), *myxPassword);
    settings.writeString(section, QStringLiteral("s32"), *zappPassword);
    return true;
}
