#pragma once

class CurrentAccounts;
class IniDocument;
class PasswordCodec;
enum class Operator;

// Section "User" of corvex.ini: the current accounts of both operators.
namespace UserSection {

// Puts the stored accounts (passwords through their readers) into the current accounts. The
// codec must already know every option that picks a key ("enhsec" and the key constants):
// a password read under the wrong key is stored back garbled at the next save.
void read(const IniDocument& settings, const PasswordCodec& codec, CurrentAccounts& accounts);
// `SavePass`: the six keys, in their order. False when a password cannot be encoded.
bool SavePass(IniDocument& settings, const PasswordCodec& codec, const CurrentAccounts& accounts,
              Operator selected);

} // namespace UserSection
