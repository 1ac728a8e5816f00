/*
 * Checks a format definition as a whole and gathers the findings in one list rather than stopping
 * at the first. The order is fixed because each set of ids feeds the next check: common field ids
 * are gathered first, record types are tested against them and add their own ids to the known
 * ones, and the presentation part may then name any known id. Two of the checks can also be called
 * alone, for a delimited framing or for a single field.
 */
#include "formats/profile/FormatValidation.h"

#include <algorithm>
#include <set>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/ProfileMembers.h"

namespace qv {

namespace {

constexpr std::uint32_t kMinMaxLines = 1;
constexpr std::uint32_t kMaxMaxLines = 10000;
constexpr std::uint32_t kMinMaxBytes = 256;
constexpr std::uint32_t kMaxMaxBytes = 1048576;
constexpr std::size_t kMaxFieldIdLength = 64;

using IdSet = std::set<std::u16string, std::less<>>;

void addWarning(FormatDiagnostics& list, std::u16string path, std::u16string message) {
  addFormatDiagnostic(list, DiagnosticSeverity::Warning, std::move(path), std::move(message));
}

bool isValidFieldId(std::u16string_view id) {
  // The empty test must come first, since the lines below read id[0] and step past the first
  // character.
  if (id.empty() || id.size() > kMaxFieldIdLength) return false;
  if (!isAsciiLetter(id[0]) && id[0] != u'_') return false;
  return std::all_of(id.begin() + 1, id.end(), [](char16_t c) {
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'.' || c == u'-';
  });
}

void checkIdAndFraming(FormatDiagnostics& list, const FormatDefinition& d) {
  // An empty id passes here without a message.
  if (!d.id.empty() && !isValidFormatId(d.id)) {
    addFormatError(
        list, u"id",
        u"The id must be 3-64 characters: lower-case letters, digits, '.', '_' or '-', starting with a "
        u"letter");
  }
  if (d.framing.kind == FramingKind::Multiline && d.framing.recordStart.empty()) {
    addFormatError(list, u"framing.recordStart",
                   u"Multiline framing needs \"recordStart\" (the pattern of a record's first line)");
  }
  if (d.framing.kind == FramingKind::Delimited) {
    // Brings at most one message, as the check stops at its first refusal.
    const Checked<void> sound = checkDelimitedFraming(d.framing.delimiter, d.framing.quote, d.framing.escape);
    if (!sound) addFormatError(list, u"framing.delimiter", sound.problem());
    if (!d.envelope.empty()) {
      addWarning(
          list, u"envelope.pattern",
          u"Delimited framing splits each record into columns: the envelope pattern is not used (fields read "
          u"columns)");
    }
  }
  // Claiming files by extension or name alone is permitted, so this is a warning; a profile that
  // names neither gets no message.
  if (d.fileMatch.content.empty() && (!d.fileMatch.extensions.empty() || !d.fileMatch.names.empty())) {
    addWarning(list, u"fileMatch.content",
               u"Without a content pattern every file with a matching name is shown in this format");
  }
  // Both ends are inclusive: 1 and 10000 pass, 0 and 10001 do not.
  if (d.framing.maxLines < kMinMaxLines || d.framing.maxLines > kMaxMaxLines) {
    addFormatError(list, u"framing.maxLines", u"\"maxLines\" must be 1..10000");
  }
  if (d.framing.maxBytes < kMinMaxBytes || d.framing.maxBytes > kMaxMaxBytes) {
    addFormatError(list, u"framing.maxBytes", u"\"maxBytes\" must be 256..1048576");
  }
}

// Fills the set of common ids as it goes, so it must run before the record types are checked. The
// second of two equal ids is the one reported, at its own path.
void checkCommonFields(FormatDiagnostics& list, const FormatDefinition& d, IdSet& common) {
  for (const auto& field : d.fields) {
    validateFieldDefinitions(list, field);
    if (!common.insert(field.id).second) {
      addFormatError(list, field.path + u".id", format(u"Duplicate field id \"{}\"", field.id));
    }
    if (field.override) {
      addWarning(list, field.path + u".override", u"\"override\" only applies to a record type's own fields");
    }
  }
}

// An absent source needs no check. A record type's own fields are not accepted as input, only
// common fields or the whole record.
void checkPatternInput(FormatDiagnostics& list, const std::optional<PatternSource>& source,
                       const IdSet& common) {
  if (!source || source->field == kWholeRecordField || common.contains(source->field)) return;
  addFormatError(
      list, source->path + u".field",
      format(u"\"{}\" is not a common field (use a common field id or \"$record\")", source->field));
}

// The type ids, the fallback count and the known ids carry over from one type to the next, so the
// caller passes the same ones for all types; the common set must already be complete.
void checkRecordType(FormatDiagnostics& list, const RecordTypeDefinition& type, const IdSet& common,
                     IdSet& typeIds, int& fallbacks, IdSet& known) {
  const std::u16string& p = type.path;
  if (!typeIds.insert(type.id).second) {
    addFormatError(list, p + u".id", format(u"Duplicate record type id \"{}\"", type.id));
  }
  if (type.fallback) {
    // Testing for exactly 2 gives one message however many fallbacks there are.
    if (++fallbacks == 2) addFormatError(list, p + u".fallback", u"Only one record type can be the fallback");
    if (type.match) {
      addWarning(list, p + u".match",
                 u"The fallback type is chosen when nothing else matches - its \"match\" is not used");
    }
  } else if (!type.match || (type.match->pattern.empty() && type.match->predicate.empty())) {
    addFormatError(list, p + u".match",
                   u"A record type needs \"match\" (a pattern or a predicate) or \"fallback\": true");
  }
  // Applies to a fallback type too, although its match is not used.
  if (type.match) {
    if (!type.match->pattern.empty() && !type.match->predicate.empty()) {
      addFormatError(list, p + u".match", u"Use either a pattern or a predicate, not both");
    }
    if (!type.match->predicate.empty() && !parseFieldCondition(type.match->predicate)) {
      addFormatError(list, p + u".match.predicate",
                     format(u"Not a field condition: \"{}\"", type.match->predicate));
    }
  }
  checkPatternInput(list, type.match, common);
  checkPatternInput(list, type.extract, common);
  if (type.extract && type.extract->pattern.empty()) {
    addFormatError(list, type.extract->path + u".pattern", u"\"extract\" needs a pattern");
  }
  if (!type.severityClass.empty() && !severityFromWord(type.severityClass)) {
    addFormatError(list, p + u".severityClass",
                   format(u"Unknown severity \"{}\" (debug, info, notice, warning, error, critical)",
                          type.severityClass));
  }
  // One set per type, so two types may each have a field with the same id.
  IdSet own;
  for (const auto& field : type.fields) {
    validateFieldDefinitions(list, field);
    if (!own.insert(field.id).second) {
      addFormatError(list, field.path + u".id",
                     format(u"Duplicate field id \"{}\" in this record type", field.id));
    }
    // A common id needs "override", and "override" needs a common id. With "status" as a common
    // field, a plain "status" here is an error, while "override" on a "code" that is not common is
    // just a warning.
    bool isCommon = common.contains(field.id);
    if (!isCommon && field.override) {
      addWarning(list, field.path + u".override",
                 format(u"\"{}\" does not replace a common field", field.id));
    } else if (isCommon && !field.override) {
      addFormatError(
          list, field.path + u".id",
          format(u"\"{}\" is also a common field - set \"override\": true to replace it in this type",
                 field.id));
    }
    // Added even when the field was reported above, so that it does not also count as missing in
    // the presentation checks.
    known.insert(field.id);
  }
}

void checkSummaryField(FormatDiagnostics& list, const IdSet& known, const std::u16string& id,
                       std::u16string_view member) {
  // An empty id means that nothing is shown in that place, so there is nothing to look up.
  if (id.empty() || known.contains(id)) return;
  addFormatError(list, std::u16string(u"presentation.summary.").append(member),
                 format(u"Summary field \"{}\" does not exist", id));
}

void checkPresentation(FormatDiagnostics& list, const FormatDefinition& d, const IdSet& known) {
  const SummaryLayout& s = d.summary;
  for (const auto& id : s.title) checkSummaryField(list, known, id, u"title");
  checkSummaryField(list, known, s.headline, u"headline");
  for (const auto& id : s.rows) checkSummaryField(list, known, id, u"rows");
  for (const auto& id : s.secondary) checkSummaryField(list, known, id, u"secondary");
  checkSummaryField(list, known, s.status, u"status");

  // A rule for a missing field is a warning, where a missing summary field is an error.
  for (const auto& rule : d.highlighting) {
    if (!known.contains(rule.field)) {
      addWarning(list, u"highlighting." + rule.field,
                 format(u"Highlighted field \"{}\" does not exist", rule.field));
    }
  }
  for (const auto& [raw, word] : d.severityMap) {
    if (!severityFromWord(word))
      addFormatError(list, u"semantics.severity." + raw, format(u"Unknown severity \"{}\"", word));
  }
  for (std::size_t i = 0; i < d.nested.size(); ++i) {
    const NestedPayload& nested = d.nested[i];
    // A stored path keeps the element's place in the file; the list index serves when no path was
    // assigned.
    const std::u16string path = nested.path.empty() ? format(u"nested[{}]", i) : nested.path;
    if (nested.parser != u"json")
      addFormatError(list, path + u".parser", u"Only \"json\" payloads are supported");
    if (!known.contains(nested.field)) {
      addFormatError(list, path + u".field", format(u"\"{}\" is not a field", nested.field));
    }
  }
}

}  // namespace

// Returns the first problem found. A quote of 0 means no quoting, which goes with any escape mode
// except backslash.
Checked<void> checkDelimitedFraming(char16_t delimiter, char16_t quote, EscapeMode escape) {
  if (delimiter == 0 || delimiter == u'\n' || delimiter == u'\r') {
    return Refusal{u"The delimiter must be one character other than a line break"};
  }
  if (quote == 0 && escape == EscapeMode::Backslash)
    return Refusal{u"A backslash escape needs a quote character"};
  if (quote == u'\n' || quote == u'\r') {
    return Refusal{u"The quote must be one character other than a line break (or empty: no quoting)"};
  }
  if (quote != 0 && quote == delimiter) return Refusal{u"The quote and the delimiter must differ"};
  return {};
}

// The three tests are independent, so one field can bring up to three messages. Uniqueness is left
// to the callers, which see the other fields.
void validateFieldDefinitions(FormatDiagnostics& list, const FieldDefinition& field) {
  if (!isValidFieldId(field.id)) {
    addFormatError(
        list, field.path + u".id",
        format(u"Invalid field id \"{}\" (letters, digits, '_', '.', '-'; a letter first)", field.id));
  }
  if (field.type == FieldType::Enum && field.values.empty()) {
    addFormatError(list, field.path + u".values", u"An enum field needs \"values\" (raw value -> meaning)");
  }
  if (!field.when.empty() && !parseFieldCondition(field.when)) {
    addFormatError(list, field.path + u".when",
                   format(u"Not a field condition: \"{}\" (e.g. level = ERROR, status >= 500)", field.when));
  }
}

FormatDiagnostics validateFormatDefinition(const FormatDefinition& definition) {
  FormatDiagnostics list;
  checkIdAndFraming(list, definition);
  IdSet common;
  checkCommonFields(list, definition, common);
  // Copied only once the common ids are complete. This set then grows while the common one stays
  // fixed, so a field of one type is not taken for a common field in the next.
  IdSet known = common;
  IdSet typeIds;
  int fallbacks = 0;
  for (const auto& type : definition.recordTypes) {
    // A type without an id is passed over whole, so its fields are not known to the presentation
    // checks either.
    if (type.id.empty()) continue;
    checkRecordType(list, type, common, typeIds, fallbacks, known);
  }
  checkPresentation(list, definition, known);
  return list;
}

}  // namespace qv
