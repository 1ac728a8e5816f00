/*
 * Converts between a format reference and its text, and checks and generates custom profile ids.
 * Stored ids carry a "builtin:" or "custom:" prefix, while typed references use a bare key for
 * built-in formats. Both parsers share the catalogue's key lookup and customReference(), so a
 * custom id must pass the same rule on either path.
 */
#include "formats/catalogue/FormatReference.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {

namespace {

constexpr std::u16string_view kBuiltinPrefix = u"builtin:";
constexpr std::u16string_view kCustomPrefix = u"custom:";
constexpr std::size_t kMinFormatId = 3;
constexpr std::size_t kMaxFormatId = 64;

bool isLowerAscii(char16_t c) {
  return c >= u'a' && c <= u'z';
}
std::optional<FormatReference> customReference(std::u16string_view id) {
  if (!isValidFormatId(id)) return std::nullopt;
  return FormatReference{kFormatCustom, std::u16string(id)};
}

}  // namespace

bool isValidFormatId(std::u16string_view id) {
  // The length test comes first, so id[0] is never read from an empty text.
  if (id.size() < kMinFormatId || id.size() > kMaxFormatId || !isLowerAscii(id[0])) return false;
  for (char16_t c : id) {
    if (!isLowerAscii(c) && !isAsciiDigit(c) && c != u'-' && c != u'.' && c != u'_') return false;
  }
  return true;
}

std::u16string formatIdText(FormatKind kind, std::u16string_view customId) {
  std::u16string text;
  if (kind == kFormatCustom) {
    text.append(kCustomPrefix).append(customId);
  } else {
    // An unknown kind is written as "builtin:text".
    text.append(kBuiltinPrefix).append(builtinFormatInfo(kind).key);
  }
  return text;
}

std::u16string formatIdText(const FormatReference& reference) {
  return formatIdText(reference.kind, reference.customId);
}

std::optional<FormatReference> formatIdFromText(std::u16string_view text) {
  // The prefix must match exactly, but the key ignores case: "builtin:CSV" is accepted,
  // "Builtin:csv" is not.
  if (text.starts_with(kCustomPrefix)) return customReference(text.substr(kCustomPrefix.size()));
  if (!text.starts_with(kBuiltinPrefix)) return std::nullopt;
  const std::u16string_view key = text.substr(kBuiltinPrefix.size());
  auto kind = builtinFormatKindFromKey(key);
  // "builtin:custom" is refused because it names no profile.
  if (!kind || *kind == kFormatCustom || builtinFormatInfo(*kind).status == FormatStatus::Planned) {
    return std::nullopt;
  }
  return FormatReference{*kind, {}};
}

std::optional<FormatReference> parseFormatReference(std::u16string_view text) {
  // Only the prefix ignores case: "CUSTOM:web" works, "custom:Web" does not.
  if (text.size() > kCustomPrefix.size() &&
      sameWordNoCase(text.substr(0, kCustomPrefix.size()), kCustomPrefix)) {
    return customReference(text.substr(kCustomPrefix.size()));
  }
  auto kind = builtinFormatKindFromKey(text);
  if (!kind || *kind == kFormatCustom) return std::nullopt;
  return FormatReference{*kind, {}};
}

bool sameFormat(const FormatReference& a, const FormatReference& b) {
  if (a.kind != b.kind) return false;
  return a.kind != kFormatCustom || a.customId == b.customId;
}

std::u16string uniqueFormatId(std::u16string_view base, const FormatIdTaken& taken) {
  // An empty callback counts every valid id as free.
  const auto free = [&](std::u16string_view id) { return isValidFormatId(id) && !(taken && taken(id)); };
  if (free(base)) return std::u16string(base);
  constexpr std::size_t kMaxId = 64;
  for (int n = 2; n <= 9999; ++n) {
    const std::u16string suffix = format(u"-{}", n);
    // Cuts the base so that the result fits 64 characters: a 64-character base keeps 62 before
    // "-2" and 61 before "-10". A base too short to be valid can still succeed: "ab" becomes
    // "ab-2".
    const std::u16string candidate =
        std::u16string(base.substr(0, kMaxId > suffix.size() ? kMaxId - suffix.size() : 0)) + suffix;
    if (free(candidate)) return candidate;
  }
  return std::u16string(base);
}
}  // namespace qv
