/*
 * Checks the diagnostics and the compiled form that a format definition yields. The tests build
 * definitions from small helpers, plant known mistakes and compare the resulting "path: message"
 * lines exactly, order included. validateFormatDefinition covers the settings themselves, while
 * checkFormatProfile also compiles the patterns and conditions and matches fields to the groups or
 * columns they read. Paths are stored in the definition's parts, so a test that adds or edits
 * parts calls renumberPaths before it checks the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text/utf/Utf.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatValidation.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

// A field can read a group by name, by number or not at all. An empty name with number -1 means no
// group, so a field built from its id alone is not compared with the envelope's groups.
FieldDefinition checkedField(std::u16string id, std::u16string groupName = {},
                             std::int32_t groupNumber = -1) {
  FieldDefinition f;
  f.id = std::move(id);
  f.groupName = std::move(groupName);
  f.groupNumber = groupNumber;
  return f;
}

// Gives a normal type a match and a fallback type none, because validation reports the opposite in
// both cases. A test then sees only the mistakes it adds itself.
RecordTypeDefinition recordType(std::u16string id, std::int32_t priority = 0, bool fallback = false) {
  RecordTypeDefinition t;
  t.id = std::move(id);
  t.priority = priority;
  t.fallback = fallback;
  if (!fallback) t.match = PatternSource{std::u16string(kWholeRecordField), u"x", {}, {}};
  return t;
}

// The smallest definition that passes validation: a valid id, with the defaults for everything
// else.
FormatDefinition profile() {
  FormatDefinition d;
  d.id = u"web.access";
  return d;
}

// "path: message" lines, for readable failures and exact comparisons.
std::vector<std::string> listed(const FormatDiagnostics& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(toUtf8(d.path) + ": " + toUtf8(d.message));
  return out;
}

TEST(FormatDefinitionTest, DefaultsAndPathRenumbering) {
  FormatDefinition d;
  EXPECT_EQ(d.encoding, u"auto");
  EXPECT_EQ(d.framing.kind, FramingKind::Line);
  EXPECT_EQ(d.framing.maxLines, 200u);
  EXPECT_EQ(d.framing.maxBytes, 65536u);
  EXPECT_EQ(d.framing.delimiter, u',');
  EXPECT_EQ(d.framing.quote, u'"');
  EXPECT_EQ(d.framing.escape, EscapeMode::Doubled);
  EXPECT_EQ(d.framing.header, HeaderMode::None);
  EXPECT_EQ(d.fileMatch.minLines, 1u);
  EXPECT_EQ(d.profileVersion, 1u);
  EXPECT_TRUE(d.enabled);

  // Paths are stored text, so erasing "a" does not move the others by itself. After renumberPaths
  // "b" is fields[0] and "c" is fields[1], and the optional match and extract patterns of a type
  // get theirs too.
  d.fields = {checkedField(u"a"), checkedField(u"b"), checkedField(u"c")};
  d.recordTypes = {recordType(u"t0", 0, true), recordType(u"t1")};
  d.recordTypes[1].extract = PatternSource{};
  d.recordTypes[1].fields = {checkedField(u"x")};
  d.fields.erase(d.fields.begin());
  d.renumberPaths();
  EXPECT_EQ(d.fields[0].path, u"fields[0]");
  EXPECT_EQ(d.fields[1].path, u"fields[1]");
  // Renumbering fills in paths only where a pattern exists; it must not create a match for the
  // fallback type.
  EXPECT_FALSE(d.recordTypes[0].match);
  EXPECT_EQ(d.recordTypes[1].match->path, u"recordTypes[1].match");
  EXPECT_EQ(d.recordTypes[1].extract->path, u"recordTypes[1].extract");
  EXPECT_EQ(d.recordTypes[1].fields[0].path, u"recordTypes[1].fields[0]");
}

TEST(FormatValidationTest, IdsAndFramingLimits) {
  struct Case {
    std::u16string id;
    std::uint32_t maxLines;
    std::uint32_t maxBytes;
    std::vector<std::string> expected;
  };
  const std::string idError =
      "id: The id must be 3-64 characters: lower-case letters, digits, '.', '_' or '-', starting with a "
      "letter";
  const std::string linesError = "framing.maxLines: \"maxLines\" must be 1..10000";
  const std::string bytesError = "framing.maxBytes: \"maxBytes\" must be 256..1048576";
  // The limits are inclusive: 1 and 256, and 10000 and 1048576, bring only the id error, while one
  // step beyond at either end brings both framing errors. An empty id passes here; the reader is
  // what reports a missing one.
  const Case kCases[] = {
      {u"ab", 1, 256, {idError}},
      {u"Billing", 10000, 1048576, {idError}},
      {u"billing.app", 200, 65536, {}},
      {u"", 200, 65536, {}},
      {u"billing", 0, 255, {linesError, bytesError}},
      {u"billing", 10001, 1048577, {linesError, bytesError}},
  };
  for (const auto& c : kCases) {
    FormatDefinition d;
    d.id = c.id;
    d.framing.maxLines = c.maxLines;
    d.framing.maxBytes = c.maxBytes;
    EXPECT_EQ(listed(validateFormatDefinition(d)), c.expected) << toUtf8(c.id);
  }
}

TEST(FormatValidationTest, FramingChecks) {
  // The default framing limits are valid, so the missing record start is the only finding.
  FormatDefinition multiline = profile();
  multiline.framing.kind = FramingKind::Multiline;
  EXPECT_EQ(listed(validateFormatDefinition(multiline)),
            std::vector<std::string>{"framing.recordStart: Multiline framing needs \"recordStart\" (the "
                                     "pattern of a record's first line)"});

  struct Case {
    char16_t delimiter;
    char16_t quote;
    EscapeMode escape;
    std::u16string_view message;
  };
  // A quote of 0 means no quoting. That is fine with no escape, as in the last case, but a
  // backslash escape then has nothing to work in. An empty message stands for an accepted
  // combination.
  const Case kCases[] = {
      {u';', u';', EscapeMode::Doubled, u"The quote and the delimiter must differ"},
      {u',', 0, EscapeMode::Backslash, u"A backslash escape needs a quote character"},
      {u'\n', u'"', EscapeMode::Doubled, u"The delimiter must be one character other than a line break"},
      {u',', u'\r', EscapeMode::Doubled,
       u"The quote must be one character other than a line break (or empty: no quoting)"},
      {u'\t', 0, EscapeMode::None, u""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(test::problemOf(checkDelimitedFraming(c.delimiter, c.quote, c.escape)), c.message);

  FormatDefinition delimited = profile();
  delimited.framing.kind = FramingKind::Delimited;
  // The default delimiter is ',', so this quote collides with it and gives the first finding. The
  // envelope gives a warning, and an extension rule without a content rule gives the third
  // finding.
  delimited.framing.quote = u',';
  delimited.envelope = u"(.*)";
  delimited.fileMatch.extensions = {u"log"};
  auto list = validateFormatDefinition(delimited);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].path, u"framing.delimiter");
  EXPECT_EQ(list[1].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(list[1].path, u"envelope.pattern");
  EXPECT_EQ(list[2].path, u"fileMatch.content");
}

TEST(FormatValidationTest, FieldsRecordTypesAndReferences) {
  FormatDefinition d = profile();
  // The second "level" is the one reported as duplicate. A leading underscore is accepted: "_tmp"
  // is reported for its override only.
  d.fields = {checkedField(u"level"), checkedField(u"level"), checkedField(u"9lives"), checkedField(u"_tmp"),
              checkedField(u"kind")};
  d.fields[3].override = true;
  d.fields[4].type = FieldType::Enum;
  // A bare field name is no condition, since it lacks an operator and a value.
  d.fields[4].when = u"level";
  d.recordTypes = {recordType(u"a"),
                   recordType(u"a"),
                   recordType(u"fb1", 0, true),
                   recordType(u"fb2", 0, true),
                   recordType(u"fb3", 0, true),
                   recordType(u"nomatch")};
  // "message" is not among the common fields, so the match has nothing to read. The helper already
  // set the pattern "x", so the predicate on the next line makes it both a pattern and a
  // predicate.
  d.recordTypes[0].match->field = u"message";
  d.recordTypes[0].match->predicate = u"level = x";
  d.recordTypes[0].severityClass = u"loud";
  // The two override mistakes mirror each other: "level" hides a common field without saying so,
  // and "extra" claims to replace a common field that does not exist.
  d.recordTypes[1].fields = {checkedField(u"level"), checkedField(u"extra")};
  d.recordTypes[1].fields[1].override = true;
  d.recordTypes[1].extract = PatternSource{};
  // A match on a fallback type is reported as unused, yet its predicate is still parsed, so
  // "nonsense" brings a message of its own.
  d.recordTypes[2].match = PatternSource{};
  d.recordTypes[2].match->predicate = u"nonsense";
  d.recordTypes[5].match.reset();
  // "extra" is defined only inside a record type and still counts as an existing field for the
  // summary; "recordType" is no field id and is reported.
  d.summary.rows = {u"recordType", u"extra"};
  d.highlighting = {{u"ghost", HighlightClass::Key}};
  d.severityMap = {{u"E", u"error"}, {u"X", u"shout"}};
  // One mistake per entry: the first names a real field with an unsupported parser, the second a
  // supported parser with an unknown field.
  d.nested = {{u"level", u"xml", 8, {}}, {u"nope", u"json", 8, {}}};
  // The messages quote the stored paths, so this has to follow the last change to the lists.
  d.renumberPaths();

  // The order is part of the check: common fields first, then record types by index, then the
  // sections that refer to fields. Three types are marked as fallback, but the clash is reported
  // once, at the second of them (index 3).
  const std::vector<std::string> expected = {
      "fields[1].id: Duplicate field id \"level\"",
      "fields[2].id: Invalid field id \"9lives\" (letters, digits, '_', '.', '-'; a letter first)",
      "fields[3].override: \"override\" only applies to a record type's own fields",
      "fields[4].values: An enum field needs \"values\" (raw value -> meaning)",
      "fields[4].when: Not a field condition: \"level\" (e.g. level = ERROR, status >= 500)",
      "recordTypes[0].match: Use either a pattern or a predicate, not both",
      "recordTypes[0].match.field: \"message\" is not a common field (use a common field id or \"$record\")",
      "recordTypes[0].severityClass: Unknown severity \"loud\" (debug, info, notice, warning, error, "
      "critical)",
      "recordTypes[1].id: Duplicate record type id \"a\"",
      "recordTypes[1].extract.pattern: \"extract\" needs a pattern",
      "recordTypes[1].fields[0].id: \"level\" is also a common field - set \"override\": true to replace it "
      "in this "
      "type",
      "recordTypes[1].fields[1].override: \"extra\" does not replace a common field",
      "recordTypes[2].match: The fallback type is chosen when nothing else matches - its \"match\" is not "
      "used",
      "recordTypes[2].match.predicate: Not a field condition: \"nonsense\"",
      "recordTypes[3].fallback: Only one record type can be the fallback",
      "recordTypes[5].match: A record type needs \"match\" (a pattern or a predicate) or \"fallback\": true",
      "presentation.summary.rows: Summary field \"recordType\" does not exist",
      "highlighting.ghost: Highlighted field \"ghost\" does not exist",
      "semantics.severity.X: Unknown severity \"shout\"",
      "nested[0].parser: Only \"json\" payloads are supported",
      "nested[1].field: \"nope\" is not a field",
  };
  EXPECT_EQ(listed(validateFormatDefinition(d)), expected);
}

TEST(ProfileCheckTest, EnvelopeGroupsAreCheckedAgainstTheFields) {
  struct Case {
    std::u16string envelope;
    FieldDefinition field;
    std::vector<std::string> expected;
  };
  // Unnamed groups can be read by number: 2 is valid for "(\\S+) (.*)" and 3 is not. The "defines"
  // list holds names only, hence "none" although two groups exist. An envelope that fails to
  // compile gives just its own error, with no further complaint about the field that reads it.
  const Case kCases[] = {
      {u"(?<time>\\S+) (?<message>.*)",
       checkedField(u"lvl", u"level"),
       {"fields[0].group: Field \"lvl\" reads group \"level\", which the envelope pattern does not define "
        "(it "
        "defines: time, message)"}},
      {u"",
       checkedField(u"lvl", u"level"),
       {"fields[0].group: Field \"lvl\" reads a group, but there is no envelope pattern"}},
      {u"(\\S+) (.*)", checkedField(u"rest", {}, 2), {}},
      {u"(\\S+) (.*)",
       checkedField(u"rest", {}, 3),
       {"fields[0].group: Field \"rest\" reads group \"3\", which the envelope pattern does not define (it "
        "defines: none)"}},
      {u"(?<time>\\S+", checkedField(u"t", u"time"), {"envelope.pattern: unmatched '(' at position 1"}},
      {u"(?<time>\\S+) .*", checkedField(u"plain"), {}},
  };
  for (const auto& c : kCases) {
    FormatDefinition d = profile();
    d.envelope = c.envelope;
    d.fields = {c.field};
    d.renumberPaths();
    auto compiled = checkFormatProfile(d);
    EXPECT_EQ(listed(compiled->diagnostics), c.expected) << toUtf8(c.envelope);
    // The expected messages here are errors, so the profile is usable exactly when the list is
    // empty.
    EXPECT_EQ(compiled->isUsable(), c.expected.empty());
  }
}

TEST(ProfileCheckTest, PatternErrorsCarryTheirPositionAndConditionsAreKept) {
  FormatDefinition d = profile();
  d.fields = {checkedField(u"level")};
  d.fields[0].when = u"level != DEBUG";
  d.recordTypes = {recordType(u"t")};
  // The match pattern is broken while the extract pattern is valid. The fault in one must not stop
  // the other from being compiled and its groups from being checked.
  d.recordTypes[0].match->pattern = u"a)";
  d.recordTypes[0].extract = PatternSource{std::u16string(kWholeRecordField), u"(?<code>\\d+)", {}, {}};
  d.recordTypes[0].fields = {checkedField(u"code", u"code"), checkedField(u"other", u"nope")};
  d.renumberPaths();
  auto compiled = checkFormatProfile(d);
  ASSERT_EQ(compiled->diagnostics.size(), 2u) << ::testing::PrintToString(listed(compiled->diagnostics));
  EXPECT_EQ(compiled->diagnostics[0].path, u"recordTypes[0].match.pattern");
  // The stored position counts from 0: in "a)" the stray ')' is at 1.
  EXPECT_EQ(compiled->diagnostics[0].position, 1u);
  // The compiled pattern keeps the same message that the diagnostics show.
  EXPECT_EQ(compiled->recordTypes[0].matchPattern.message, compiled->diagnostics[0].message);
  EXPECT_EQ(
      toUtf8(compiled->diagnostics[1].message),
      "Field \"other\" reads group \"nope\", which the record type's extract pattern does not define (it "
      "defines: code)");
  // Conditions are kept by field index, so entry 0 belongs to "level" and holds the parsed "level
  // != DEBUG".
  ASSERT_TRUE(compiled->fieldConditions[0]);
  EXPECT_EQ(compiled->fieldConditions[0]->op, FieldConditionOp::NotEquals);
  // Index 0 stands for the whole match and has no name, so the named group "code" is at index 1,
  // its group number.
  EXPECT_EQ(compiled->recordTypes[0].extractPattern.groupNames, (std::vector<std::u16string>{u"", u"code"}));
  // There is one slot per field even though neither field has a condition; that keeps the indexes
  // of the two lists equal.
  EXPECT_EQ(compiled->recordTypes[0].fieldConditions.size(), 2u);
}

TEST(ProfileCheckTest, DelimitedColumnsByNameNeedAHeaderLine) {
  FormatDefinition d = profile();
  d.framing.kind = FramingKind::Delimited;
  // In delimited framing a group is a column. A name can only be resolved through a header line,
  // while the number 2 needs none, so only the first field is reported until the header is
  // switched on.
  d.fields = {checkedField(u"status", u"status"), checkedField(u"second", {}, 2)};
  d.renumberPaths();
  EXPECT_EQ(
      listed(checkFormatProfile(d)->diagnostics),
      std::vector<std::string>{"fields[0].group: Field \"status\" reads column \"status\" by name, but the "
                               "profile declares no header line (\"header\": true) - use the column's number "
                               "(1 = the first)"});
  d.framing.header = HeaderMode::FirstLine;
  EXPECT_TRUE(checkFormatProfile(d)->diagnostics.empty());
}

TEST(ProfileCheckTest, RecordTypesAreOrderedAndOneFallbackKept) {
  FormatDefinition d = profile();
  d.recordTypes = {recordType(u"first", 5), recordType(u"fb", 0, true), recordType(u"second", 10),
                   recordType(u"fb2", 0, true), recordType(u"third", 5)};
  d.renumberPaths();
  auto compiled = checkFormatProfile(d);
  // Indexes into recordTypes, highest priority first and equal priorities in their written order:
  // priority 10 is at 2, and the two with priority 5 are at 0 and 4. Fallback types are left out
  // because they are tried by no match.
  EXPECT_EQ(compiled->typeOrder, (std::vector<std::size_t>{2, 0, 4}));
  EXPECT_EQ(compiled->fallbackType, 1u);
  // The list itself keeps its five entries in place, surplus fallback included, so the indexes
  // above stay valid.
  EXPECT_EQ(compiled->recordTypes.size(), 5u);
  EXPECT_FALSE(compiled->isUsable());  // the second fallback is an error

  FormatDefinition warned = profile();
  warned.fileMatch.names = {u"access*.log"};
  // A file name rule without a content rule leaves the profile usable, unlike the second fallback
  // above.
  EXPECT_TRUE(checkFormatProfile(warned)->isUsable());
}

}  // namespace
}  // namespace qv
