/*
 * Tests how a custom format profile recognises a record: the envelope pattern or the columns yield
 * common fields, then record types are tried by priority and the chosen one can extract more. Each
 * test edits a small FormatDefinition, compiles it and passes lines to matchRecordType, whose
 * RecordMatch holds values, trace, diagnostics and a status. fillRecord turns such a match into a
 * ParsedRecord, and parseWithCustomFormat does both steps in one call. Several cases show that a
 * partly failed match still keeps the values it could read.
 */
#include "formats/record/RecordType.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

FieldDefinition typedField(std::u16string id, std::u16string group, FieldType type = FieldType::Text) {
  FieldDefinition f;
  f.id = std::move(id);
  f.groupName = std::move(group);
  f.type = type;
  return f;
}

RecordTypeDefinition typeMatching(std::u16string id, std::int32_t priority, std::u16string pattern,
                                  std::u16string source = std::u16string(kWholeRecordField)) {
  RecordTypeDefinition t;
  t.id = std::move(id);
  t.priority = priority;
  // The members are, in order, the field to search, a regex and a predicate; the regex is used
  // here and the predicate stays empty.
  t.match = PatternSource{std::move(source), std::move(pattern), {}, {}};
  return t;
}

// "<time> <level> <message>" lines.
FormatDefinition typedLineProfile() {
  FormatDefinition d;
  d.id = u"test.lines";
  // The group names are what the fields below refer to. In "10:00 ERROR disk full" the message
  // group takes the rest of the line, "disk full".
  d.envelope = u"^(?<time>\\S+) (?<level>\\S+) (?<msg>.*)$";
  d.fields = {typedField(u"time", u"time"), typedField(u"level", u"level"), typedField(u"msg", u"msg")};
  d.fields[1].role = SemanticRole::Severity;
  return d;
}

std::shared_ptr<const CompiledFormat> compile(FormatDefinition d) {
  // Runs after the test has filled its lists, since expected messages name entries by index, such
  // as fields[3].
  d.renumberPaths();
  auto compiled = checkFormatProfile(std::move(d));
  for (const auto& diagnostic : compiled->diagnostics) {
    // Warnings are let through. An error fails the test but the profile is still returned, so a
    // test that wants a broken profile has to call checkFormatProfile itself.
    EXPECT_NE(diagnostic.severity, DiagnosticSeverity::Error) << toUtf8(diagnostic.message);
  }
  return compiled;
}

// Returns null if no value has this id. The pointer leads into the match and is valid only as long
// as the match is.
const FieldValue* typedValueOf(const RecordMatch& match, std::u16string_view id) {
  for (const auto& value : match.values) {
    if (value.id == id) return &value;
  }
  return nullptr;
}

std::vector<std::string> messages(const RecordMatch& match) {
  std::vector<std::string> out;
  // A diagnostic about the record as a whole has an empty path, so its text starts with ": ".
  for (const auto& d : match.diagnostics) out.push_back(toUtf8(d.path) + ": " + toUtf8(d.message));
  return out;
}

TEST(RecordTypeTest, ChoosesTheMatchingTypeByPriority) {
  struct Case {
    std::int32_t firstPriority;
    std::int32_t secondPriority;
    std::u16string_view chosen;
  };
  // Both types match the line below. The higher priority wins, and with 7 against 7 the type
  // defined first does.
  const Case kCases[] = {{5, 10, u"second"}, {10, 5, u"first"}, {7, 7, u"first"}};
  for (const auto& c : kCases) {
    FormatDefinition d = typedLineProfile();
    d.recordTypes = {typeMatching(u"first", c.firstPriority, u"ERROR"),
                     typeMatching(u"second", c.secondPriority, u"disk")};
    auto compiled = compile(std::move(d));
    std::u16string_view text = u"10:00 ERROR disk full";
    RecordMatch quick = matchRecordType(*compiled, text, {});
    ASSERT_TRUE(quick.recordType);
    // recordType is an index into the definition's list, not into the order in which types were
    // tried.
    EXPECT_EQ(compiled->definition.recordTypes[*quick.recordType].id, c.chosen);
    // One trace entry even where the second type wins: trying starts at the highest priority and
    // stops at the first match.
    EXPECT_EQ(quick.trace.size(), 1u);
    EXPECT_EQ(quick.status, MatchOutcome::Parsed);

    // The true asks for an explanation, so the remaining types are tried as well and the double
    // match is reported.
    RecordMatch explained = matchRecordType(*compiled, text, {kLineRecordCharacters, true, {}});
    EXPECT_EQ(explained.trace.size(), 2u);
    std::int32_t priority = c.chosen == u"first" ? c.firstPriority : c.secondPriority;
    EXPECT_EQ(messages(explained),
              std::vector<std::string>{"recordTypes: 2 record types matched - \"" + toUtf8(c.chosen) +
                                       "\" (priority " + std::to_string(priority) + ") is used"});
    EXPECT_EQ(explained.status, MatchOutcome::Parsed);  // that warning mentions no limits
  }
}

TEST(RecordTypeTest, PredicatesFieldInputsAndFallback) {
  FormatDefinition d = typedLineProfile();
  d.fields.push_back(typedField(u"code", u"code"));
  d.fields.back().optional = true;
  // The code group is optional as a whole, so lines with and without code= both match the
  // envelope.
  d.envelope = u"^(?<time>\\S+) (?<level>\\S+) (?:code=(?<code>\\d+) )?(?<msg>.*)$";
  RecordTypeDefinition byPredicate;
  byPredicate.id = u"failure";
  byPredicate.priority = 3;
  // This type has a predicate and no pattern, and it is tested against extracted fields rather
  // than raw text.
  byPredicate.match = PatternSource{std::u16string(kWholeRecordField), {}, u"level = ERROR", {}};
  d.recordTypes = {byPredicate, typeMatching(u"coded", 2, u"^4", u"code")};
  RecordTypeDefinition fallback;
  fallback.id = u"other";
  fallback.fallback = true;
  d.recordTypes.push_back(fallback);
  auto compiled = compile(std::move(d));

  RecordMatch coded = matchRecordType(*compiled, u"10:00 INFO code=404 gone", {});
  ASSERT_EQ(coded.trace.size(), 2u);
  // The trace follows priority: the predicate type with 3 comes first, then the coded type with 2,
  // whose ^4 matches the 404 in the code field.
  EXPECT_EQ(coded.trace[0].text, u"predicate false: level = ERROR");
  EXPECT_EQ(coded.trace[1].text, u"pattern matched in \"code\"");
  EXPECT_EQ(*coded.recordType, 1u);

  RecordMatch plain = matchRecordType(*compiled, u"10:00 INFO hello", {});
  // An optional field without a value is Missing and does not lower the status, which stays Parsed
  // below.
  EXPECT_EQ(typedValueOf(plain, u"code")->state, FieldState::Missing);
  ASSERT_EQ(plain.trace.size(), 3u);
  EXPECT_EQ(plain.trace[1].text, u"no match: field \"code\" was not extracted");
  EXPECT_EQ(plain.trace[2].text, u"fallback: no other record type matched");
  // The fallback is used after both other types have failed, and it leaves a third trace entry.
  EXPECT_EQ(*plain.recordType, 2u);
  EXPECT_EQ(plain.status, MatchOutcome::Parsed);
}

TEST(RecordTypeTest, NoTypeMatchedKeepsTheCommonFields) {
  FormatDefinition d = typedLineProfile();
  d.recordTypes = {typeMatching(u"never", 0, u"zzz")};
  auto compiled = compile(std::move(d));
  std::u16string_view text = u"10:00 INFO hello";
  RecordMatch match = matchRecordType(*compiled, text, {});
  EXPECT_FALSE(match.recordType);
  EXPECT_EQ(messages(match), std::vector<std::string>{"recordTypes: No record type matched (and there is no "
                                                      "fallback type)"});
  // Finding no type is reported but costs nothing: the common fields stay and the status is still
  // Parsed.
  EXPECT_EQ(match.status, MatchOutcome::Parsed);

  ParsedRecord record;
  // Set beforehand to show that fillRecord leaves the kind alone.
  record.kind = kFormatCustom;
  fillRecord(*compiled, match, text, record);
  EXPECT_TRUE(record.parsed);
  EXPECT_EQ(record.kind, kFormatCustom);
  ASSERT_EQ(record.fields.size(), 3u);
  EXPECT_EQ(record.fields[2].value, u"hello");
  // "10:00 INFO " takes 11 units, so the message starts at 11.
  EXPECT_EQ(record.fields[2].valueBegin, 11u);
  EXPECT_EQ(record.fieldByRole(SemanticRole::Severity)->value, u"INFO");
  EXPECT_FALSE(record.fieldByName(u"recordType"));
}

TEST(RecordTypeTest, TypeFieldsExtractionConversionAndOverride) {
  FormatDefinition d = typedLineProfile();
  d.severityMap = {{u"WRN", u"warning"}};
  RecordTypeDefinition request = typeMatching(u"request", 1, u"took");
  // Extraction runs on the msg field, here "took 1500 ok=Yes", not on the whole record.
  request.extract = PatternSource{u"msg", u"took (?<ms>\\S+) ok=(?<ok>\\S+)", {}, {}};
  request.fields = {typedField(u"ms", u"ms", FieldType::DurationMs),
                    typedField(u"ok", u"ok", FieldType::Boolean), typedField(u"msg", u"ms")};
  // This field has the id of a common one but reads the ms group; the override flag lets it take
  // the common field's place.
  request.fields[2].override = true;
  d.recordTypes = {request};
  auto compiled = compile(std::move(d));

  std::u16string_view text = u"10:00 WRN took 1500 ok=Yes";
  RecordMatch match = matchRecordType(*compiled, text, {});
  EXPECT_EQ(match.status, MatchOutcome::Parsed) << testing::PrintToString(messages(match));
  EXPECT_EQ(typedValueOf(match, u"level")->number, 4);  // WRN maps to warning
  const FieldValue* ms = typedValueOf(match, u"ms");
  EXPECT_EQ(ms->shown, u"1500 ms");
  EXPECT_EQ(ms->number, 1500);
  // The range counts from the start of the record although the pattern ran inside msg: msg starts
  // at 10 and the number 5 units later, so it covers 15 to 19.
  EXPECT_EQ(text.substr(ms->begin, ms->end - ms->begin), u"1500");
  EXPECT_EQ(typedValueOf(match, u"ok")->shown, u"true");
  // The overriding "msg" replaces the common one and stays among the type's values.
  ASSERT_EQ(match.values.size(), 5u);
  EXPECT_EQ(match.values.back().id, u"msg");
  EXPECT_FALSE(match.values.back().common);

  ParsedRecord record;
  fillRecord(*compiled, match, text, record);
  EXPECT_EQ(record.fieldByName(u"ms")->type, ValueType::Number);
  EXPECT_EQ(record.fieldByName(u"ok")->type, ValueType::Boolean);
  // fillRecord adds a field for the chosen type, which is absent when no type matched.
  EXPECT_EQ(record.fieldByName(u"recordType")->value, u"request");
  EXPECT_EQ(record.fieldByName(u"recordType")->role, SemanticRole::None);

  // Both captures succeed, since \S+ takes any text without blanks, but neither value can be
  // converted.
  RecordMatch bad = matchRecordType(*compiled, u"10:00 WRN took 12a ok=maybe", {});
  EXPECT_EQ(bad.status, MatchOutcome::Partial);
  EXPECT_EQ(typedValueOf(bad, u"ms")->state, FieldState::ConversionFailed);
  fillRecord(*compiled, bad, u"10:00 WRN took 12a ok=maybe", record);
  EXPECT_FALSE(record.parsed);
  // ok=maybe fails as well, yet the record's message names just the first problem. The raw 12a is
  // kept and typed as a string.
  EXPECT_EQ(record.message, u"Field \"ms\": not a duration in milliseconds - the raw value is kept");
  EXPECT_EQ(record.fieldByName(u"ms")->type, ValueType::String);

  // The type is chosen because took occurs, but its extract pattern needs ok= too. The type's own
  // fields are then NotCaptured and the result is Partial.
  RecordMatch unextracted = matchRecordType(*compiled, u"10:00 INFO took nothing", {});
  EXPECT_EQ(unextracted.status, MatchOutcome::Partial);
  EXPECT_EQ(messages(unextracted)[0],
            "recordTypes[0].extract.pattern: The extract pattern of \"request\" does not match this record");
  EXPECT_EQ(typedValueOf(unextracted, u"ok")->state, FieldState::NotCaptured);
}

TEST(RecordTypeTest, ConditionsEnvelopeMissesAndBudgets) {
  FormatDefinition d = typedLineProfile();
  d.fields[2].when = u"level != DEBUG";
  d.fields.push_back(typedField(u"extra", u"nothing"));
  // The lazy message leaves a final exclamation mark to the nothing group. A line without one
  // matches too, but that group then captures nothing.
  d.envelope = u"^(?<time>\\S+) (?<level>\\S+) (?<msg>.*?)(?<nothing>!)?$";
  auto compiled = compile(std::move(d));

  RecordMatch debug = matchRecordType(*compiled, u"10:00 DEBUG noise", {});
  EXPECT_EQ(typedValueOf(debug, u"msg")->state, FieldState::ConditionFalse);
  EXPECT_EQ(typedValueOf(debug, u"msg")->note, u"condition false: level != DEBUG");
  EXPECT_EQ(typedValueOf(debug, u"extra")->state, FieldState::NotCaptured);
  // One diagnostic: the false condition on msg is not a problem, while the uncaptured extra, which
  // is not optional, makes the match Partial.
  EXPECT_EQ(messages(debug), std::vector<std::string>{"fields[3]: Field \"extra\" was not captured"});
  EXPECT_EQ(debug.status, MatchOutcome::Partial);

  // The envelope needs two blanks, and this text has none.
  RecordMatch missed = matchRecordType(*compiled, u"no-spaces", {});
  EXPECT_EQ(missed.status, MatchOutcome::EnvelopeMissed);
  EXPECT_EQ(messages(missed),
            std::vector<std::string>{"envelope.pattern: The envelope pattern does not match "
                                     "this record"});

  std::u16string longText = u"10:00 INFO " + std::u16string(70'000, u'x');
  RecordMatch cut = matchRecordType(*compiled, longText, {});
  EXPECT_EQ(messages(cut)[0], ": The record has 70011 characters - evaluated on the first 65536");
  // The 11 units before the message count toward the limit, so 65536 - 11 = 65525 of the 70,000
  // x's remain.
  EXPECT_EQ(typedValueOf(cut, u"msg")->raw.size(), 65'536u - 11);

  std::u16string surrogate = std::u16string(9, u'a') + u"\U0001F600";
  // A limit of 10 would cut the emoji in half, so the record is evaluated on 9 units.
  RecordMatch split = matchRecordType(*compiled, surrogate, {10, false, {}});
  EXPECT_EQ(messages(split)[0], ": The record has 11 characters - evaluated on the first 9");

  FormatDefinition broken = typedLineProfile();
  broken.envelope = u"(unclosed";
  // Bypasses compile(), which would report the unclosed group as a test failure.
  auto unusable = checkFormatProfile(std::move(broken));
  RecordMatch refused = matchRecordType(*unusable, u"10:00 INFO x", {});
  EXPECT_EQ(refused.status, MatchOutcome::Unusable);
  EXPECT_FALSE(refused.diagnostics.empty());
  EXPECT_TRUE(refused.values.empty());
}

TEST(RecordTypeTest, HostilePatternsAreLimitWarnings) {
  FormatDefinition d = typedLineProfile();
  // Nested repetition can split the a's in exponentially many ways, and the final ! makes every
  // split fail, so matching runs into the engine's limits instead of finishing.
  d.envelope = u"^(?<msg>(a+)+)$";
  d.fields = {typedField(u"msg", u"msg")};
  auto compiled = compile(std::move(d));
  RecordMatch match = matchRecordType(*compiled, std::u16string(5'000, u'a') + u"!", {});
  // Hitting the limits counts as a missed envelope; the warning tells it apart from a plain
  // mismatch.
  EXPECT_EQ(match.status, MatchOutcome::EnvelopeMissed);
  ASSERT_FALSE(match.diagnostics.empty());
  EXPECT_EQ(match.diagnostics[0].message, u"The pattern exceeded the regex engine's limits on this record");
  EXPECT_TRUE(isLimitWarning(match.diagnostics[0]));
}

TEST(RecordTypeTest, DelimitedRecordsReadColumns) {
  FormatDefinition d;
  d.id = u"test.csv";
  // Delimited framing needs no envelope: fields find their column by header name or by number.
  d.framing.kind = FramingKind::Delimited;
  d.framing.header = HeaderMode::FirstLine;
  d.fields = {typedField(u"id", u"Id", FieldType::Integer), typedField(u"note", u"Note")};
  d.fields.push_back(typedField(u"third", {}));
  // Refers to a third column that the lines below do not have; being optional, it ends up Missing
  // and the status stays Parsed.
  d.fields.back().groupNumber = 3;
  d.fields.back().optional = true;
  auto compiled = compile(std::move(d));
  std::vector<std::u16string> names = {u"Id", u"Note"};
  std::u16string_view text = u"7,\"a \"\"b\"\"\"";
  RecordMatch match = matchRecordType(*compiled, text, {kLineRecordCharacters, false, names});
  ASSERT_EQ(match.captures.size(), 2u);
  EXPECT_EQ(match.captures[0].name, u"Id");
  EXPECT_EQ(typedValueOf(match, u"id")->number, 7);
  // The outer quotes are removed and each doubled quote becomes one, even in the raw value.
  EXPECT_EQ(typedValueOf(match, u"note")->raw, u"a \"b\"");
  EXPECT_EQ(typedValueOf(match, u"third")->state, FieldState::Missing);
  EXPECT_EQ(match.status, MatchOutcome::Parsed);

  ParsedRecord record;
  EXPECT_TRUE(parseWithCustomFormat(*compiled, names, text, record));
  EXPECT_EQ(record.fieldByName(u"note")->value, u"a \"b\"");

  RecordMatch unnamed = matchRecordType(*compiled, u"1,\"open", {});
  ASSERT_EQ(unnamed.captures.size(), 2u);
  // Without header names, a column is called by its position, counted from 1.
  EXPECT_EQ(unnamed.captures[1].name, u"#2");
  // The open quote is reported, but the column is still captured.
  EXPECT_EQ(messages(unnamed)[0],
            "framing.quote: A quoted field does not close on this line (quoted line breaks "
            "are not joined into one record)");
}

}  // namespace
}  // namespace qv
