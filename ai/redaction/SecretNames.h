#pragma once
// Whether a name marks its value as a secret, judged by the words the name is made of rather than by a
// list of whole names: "password_confirmation", "DbPassword", "SECRET_KEY_BASE", "pw", "private_key_id"
// and "pass＝" are secret names, "bypass", "tokenizer", "token_type" and "password_expires" are not. A
// log writer chooses the names, so the test folds what only looks different (letter case, full-width
// forms, zero-width and format characters) before splitting the name into words.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/find/CharClass.h"

namespace qv {

// The name's words in lower case: split at anything but a letter or digit, at a change from a lower-case
// letter or a digit to an upper-case one ("DbPassword"), before the last capital of a run followed by a
// lower-case letter ("APIKey"), and between letters and digits ("password1"). Full-width forms are
// folded to ASCII and zero-width and format characters dropped first.
std::vector<std::u16string> nameWords(std::u16string_view name);

// A name whose words hold a secret stem, and no word after the stem that makes the name about the
// secret rather than the secret itself ("token_type", "password_length").
bool isSecretName(std::u16string_view name);

// A secret name for what people type, whose value may hold blanks: a password, passphrase, secret or
// credential, not a token or key.
bool isTypedSecretName(std::u16string_view name);

// A secret name whose value is still no secret: a status word that is all the value holds ("Password:
// changed", "token=expired"), and PWD and OLDPWD holding a folder.
bool isBenignSecretValue(std::u16string_view name, std::u16string_view value);

// isNameUnit for a unit outside ASCII.
bool isNameUnitBeyondAscii(char16_t c);
// A character that can stand inside a name: a letter or digit of any script, '_', '-', '.', a full-width
// form, or a character that shows nothing. Asked of every unit the structure scan reads: ASCII is
// answered here.
inline bool isNameUnit(char16_t c) {
  if (c < 0x80) return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'-' || c == u'.';
  return isNameUnitBeyondAscii(c);
}
// The pieces (lower case ASCII) of which every secret name holds one, in the name's units folded by
// foldedNameUnit with zero-width characters dropped: a text without any holds no secret name.
std::span<const std::u16string_view> secretNamePieces();
// A unit as names compare it: full-width forms folded to ASCII, then lower case.
char16_t foldedNameUnit(char16_t c);

// A character that shows nothing (zero-width spaces and joiners, direction marks, the byte order mark).
bool isInvisibleUnit(char16_t c);

}  // namespace qv
