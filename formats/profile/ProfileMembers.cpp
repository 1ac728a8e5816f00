/*
 * Reads single members out of a profile's JSON objects and turns wrong kinds into diagnostics
 * instead of stopping. Each reader looks the member up, checks its kind and appends to the
 * caller's list, so one pass can collect the problems of a whole document. Paths grow as reading
 * goes deeper: a reader gets the path of the enclosing object and extends it with the member name.
 * An empty optional stands both for an absent member and for a reported one; the list alone tells
 * them apart.
 */
#include "formats/profile/ProfileMembers.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv {

namespace {

// `predicate` is in the first list alone: where it is not allowed, it draws the unknown-setting
// warning and is not read.
constexpr std::u16string_view kMatchMembers[] = {u"field", u"pattern", u"predicate"};
constexpr std::u16string_view kExtractMembers[] = {u"field", u"pattern"};

}  // namespace

std::u16string memberPath(std::u16string_view objectPath, std::u16string_view name) {
  // Top-level members have an empty object path, and this keeps their path from starting with a
  // dot: "" and "id" give "id".
  if (objectPath.empty()) return std::u16string(name);
  std::u16string path(objectPath);
  path += u'.';
  path += name;
  return path;
}

void addFormatError(FormatDiagnostics& list, std::u16string path, std::u16string message) {
  addFormatDiagnostic(list, DiagnosticSeverity::Error, std::move(path), std::move(message));
}

// `required` is about presence alone: a member holding "" passes without a diagnostic. A JSON null
// counts as present and is reported as not text, even when the member is optional.
std::u16string readTextMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                              std::u16string_view path, bool required) {
  const JsonValue* value = object.find(name);
  if (value == nullptr) {
    if (required) addFormatError(list, memberPath(path, name), format(u"\"{}\" is required", name));
    return {};
  }
  if (value->kind != JsonValueKind::String) {
    addFormatError(list, memberPath(path, name), format(u"\"{}\" must be text", name));
    return {};
  }
  return value->text;
}

std::optional<bool> readBoolMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                                   std::u16string_view path) {
  const JsonValue* value = object.find(name);
  if (value == nullptr) return std::nullopt;
  if (value->kind != JsonValueKind::Bool) {
    addFormatError(list, memberPath(path, name), format(u"\"{}\" must be true or false", name));
    return std::nullopt;
  }
  return value->boolValue;
}

std::optional<std::int64_t> readWholeNumberMember(FormatDiagnostics& list, const JsonValue& object,
                                                  std::u16string_view name, std::u16string_view path) {
  const JsonValue* value = object.find(name);
  if (value == nullptr) return std::nullopt;
  // The flag comes from the spelling, so 5.0 and 1e3 are refused although their values are whole,
  // and so is an integer beyond 64 bits.
  if (value->kind != JsonValueKind::Number || !value->isInteger) {
    addFormatError(list, memberPath(path, name), format(u"\"{}\" must be a whole number", name));
    return std::nullopt;
  }
  return value->integer;
}

std::vector<std::u16string> readTextList(FormatDiagnostics& list, const JsonValue& object,
                                         std::u16string_view name, std::u16string_view path) {
  std::vector<std::u16string> texts;
  const JsonValue* value = object.find(name);
  if (value == nullptr) return texts;
  if (value->kind == JsonValueKind::String) {
    texts.push_back(value->text);
  } else if (value->kind == JsonValueKind::Array) {
    for (const auto& element : value->elements) {
      if (element.kind == JsonValueKind::String) {
        texts.push_back(element.text);
      } else {
        // One bad element costs only itself: ["a", 3, "b"] gives "a" and "b" with one error. The
        // error carries the path of the list, not the index of the element.
        addFormatError(list, memberPath(path, name), format(u"\"{}\" must contain texts only", name));
      }
    }
  } else {
    addFormatError(list, memberPath(path, name), format(u"\"{}\" must be a list of texts", name));
  }
  return texts;
}

// A bad entry is reported and dropped while the others are kept: in semantics.severity, {"E":
// "error", "X": 5} gives one pair and an error at "semantics.severity.X". Repeated keys are not
// merged.
TextPairs readTextMapMember(FormatDiagnostics& list, const JsonValue& object, std::u16string_view name,
                            std::u16string_view path) {
  TextPairs pairs;
  const JsonValue* value = object.find(name);
  if (value == nullptr) return pairs;
  const std::u16string mapPath = memberPath(path, name);
  if (value->kind != JsonValueKind::Object) {
    addFormatError(list, mapPath, format(u"\"{}\" must be an object of texts", name));
    return pairs;
  }
  for (const auto& [key, member] : value->members) {
    if (member.kind == JsonValueKind::String) {
      pairs.emplace_back(key, member.text);
    } else {
      addFormatError(list, memberPath(mapPath, key), u"must be text");  // the path names the member
    }
  }
  return pairs;
}

// Nothing comes back when the member is absent or neither text nor object. An object with faulty
// members still gives a source, with the faults in the list and those members empty or at their
// default.
std::optional<PatternSource> readPatternSource(FormatDiagnostics& list, const JsonValue& object,
                                               std::u16string_view name, std::u16string_view path,
                                               bool allowPredicate) {
  const JsonValue* value = object.find(name);
  if (value == nullptr) return std::nullopt;
  PatternSource source;
  source.path = memberPath(path, name);
  if (value->kind == JsonValueKind::String) {
    source.pattern = value->text;
    return source;
  }
  if (value->kind != JsonValueKind::Object) {
    addFormatError(list, source.path, format(u"\"{}\" must be a pattern text or an object", name));
    return std::nullopt;
  }
  if (allowPredicate) {
    reportUnknownSettings(list, *value, kMatchMembers, source.path);
  } else {
    reportUnknownSettings(list, *value, kExtractMembers, source.path);
  }
  std::u16string field = readTextMember(list, *value, u"field", source.path, false);
  // An absent, empty or wrongly typed `field` must not overwrite the default that PatternSource
  // starts with.
  if (!field.empty()) source.field = std::move(field);
  source.pattern = readTextMember(list, *value, u"pattern", source.path, false);
  if (allowPredicate) source.predicate = readTextMember(list, *value, u"predicate", source.path, false);
  return source;
}

// Unknown keys are warnings and not errors, so a profile with an extra setting can still be used.
// Only this object's own members are looked at; nested objects need their own call with their own
// list.
void reportUnknownSettings(FormatDiagnostics& list, const JsonValue& object,
                           std::span<const std::u16string_view> allowed, std::u16string_view path) {
  for (const auto& [key, value] : object.members) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    addFormatDiagnostic(list, DiagnosticSeverity::Warning, memberPath(path, key),
                        format(u"Unknown setting \"{}\" - ignored", key));
  }
}

std::u16string optionalTextMember(const JsonValue& object, std::u16string_view name) {
  const JsonValue* value = object.find(name);
  return value != nullptr && value->kind == JsonValueKind::String ? value->text : std::u16string();
}

}  // namespace qv
