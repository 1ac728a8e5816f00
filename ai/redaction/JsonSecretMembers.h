#pragma once
// Values of JSON members whose names mark secrets, found in any text that holds JSON (a whole document,
// a log line with an object in it, a fragment): names are compared after JSON unescaping, and a value of
// any type counts, a string, a number, an array or an object. JSON texts held inside JSON strings (a
// request body logged as a string) are read after unescaping them too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct JsonSecretValue {
  std::u16string name;    // the member's name, unescaped
  std::size_t begin = 0;  // the value's span in the text: a string's body, a number, a whole array or object
  std::size_t end = 0;
  // The scalars the value holds, unescaped: a string's or number's own text, the elements of an array or
  // object (never empty texts).
  std::vector<std::u16string> scalars;
};

// Whether an unescaped member name marks a secret.
using SecretNameTest = bool (*)(const void* context, std::u16string_view name);

struct JsonSecretScan {
  std::vector<JsonSecretValue> values;  // in the text itself
  // Strings whose bodies had escapes, unescaped, that may hold JSON or assignments of their own: the
  // caller reads them again with its rules (their spans do not map onto the text).
  std::vector<std::u16string> innerTexts;
};

JsonSecretScan scanJsonSecretMembers(std::u16string_view text, SecretNameTest isSecret, const void* context);

// A JSON string body unescaped; an escape it cannot read stays as it is.
std::u16string unescapeJsonBody(std::u16string_view body);

}  // namespace qv
