#pragma once
// A format named by its built-in kind, or by a custom profile id; its text form is the format id
// ("builtin:csv", "custom:web.access").

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "formats/catalogue/BuiltinFormats.h"

namespace qv {

struct FormatReference {
  FormatKind kind = kFormatText;
  std::u16string customId;  // kind kFormatCustom only
};

// 3 to 64 characters: a lower-case letter first, then lower-case letters, digits, "-", "." or "_".
bool isValidFormatId(std::u16string_view id);

std::u16string formatIdText(const FormatReference& reference);
std::u16string formatIdText(FormatKind kind, std::u16string_view customId);

// "builtin:<key>" (not the custom entry, not a planned format) or "custom:<valid id>".
std::optional<FormatReference> formatIdFromText(std::u16string_view text);

// A bare key ("csv", "ndjson", "plain") or "custom:<id>" as users type it.
std::optional<FormatReference> parseFormatReference(std::u16string_view text);

bool sameFormat(const FormatReference& a, const FormatReference& b);

// The caller's test whether an id is taken.
using FormatIdTaken = std::function<bool(std::u16string_view id)>;

// The base when it is free and valid; else the base cut to leave room for "-{}" with n from 2 to 9999,
// the first free valid candidate; else the base.
std::u16string uniqueFormatId(std::u16string_view base, const FormatIdTaken& taken);

}  // namespace qv
