/*
 * Checks how one field of a record gets its value, from raw text to typed result. A definition
 * makes an empty value, the raw text is put in or read from a split column, and conversion then
 * sets the state, the shown text, the number and a note; failures that a user should see go to a
 * diagnostics list that later steps append to. The last tests cover the choice of a header line,
 * the removal of common fields that a format's own field replaces, and the recognition of limit
 * warnings.
 */
#include "formats/extraction/ExtractionStep.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "formats/families/DelimitedSplitter.h"

namespace qv {
namespace {

constexpr std::u16string_view kNotATimestamp =
    u"not a timestamp (YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm], dd/Mon/yyyy:hh:mm:ss +hhmm, epoch seconds or "
    u"milliseconds, hh:mm:ss) - the raw value is kept";

// The group number picks the source: 1 and up is a column, 0 the whole line, and -1 leaves the
// choice to groupName. The fixed path is what the diagnostics are expected to point at.
FieldDefinition stepDefinition(std::u16string id, FieldType type, std::int32_t group = 1,
                               std::u16string groupName = {}) {
  FieldDefinition d;
  d.id = std::move(id);
  d.type = type;
  d.groupNumber = group;
  d.groupName = std::move(groupName);
  d.path = u"fields[0]";
  return d;
}

TEST(ExtractionStepTest, ConvertsByType) {
  struct Case {
    FieldType type;
    std::u16string_view raw;
    FieldState state;
    std::u16string_view shown;
    std::optional<double> number;
    std::u16string_view note;
  };
  using S = FieldState;
  using T = FieldType;
  // A failed conversion still shows the raw text, so nothing is lost. An enum value outside the
  // list is no failure: it stays Extracted with a note. A duration shows "1500 ms" but keeps 1500
  // as its number, while a timestamp sets no number.
  const Case kCases[] = {
      {T::Integer, u"-42", S::Extracted, u"-42", -42, u""},
      {T::Integer, u"12a", S::ConversionFailed, u"12a", {}, u"not a whole number - the raw value is kept"},
      {T::Integer, u"1.5", S::ConversionFailed, u"1.5", {}, u"not a whole number - the raw value is kept"},
      {T::Decimal, u"+1.5e3", S::Extracted, u"+1.5e3", 1500, u""},
      {T::Decimal, u"1.2.3", S::ConversionFailed, u"1.2.3", {}, u"not a number - the raw value is kept"},
      {T::Decimal, u"e5", S::ConversionFailed, u"e5", {}, u"not a number - the raw value is kept"},
      {T::Boolean, u"Yes", S::Extracted, u"true", {}, u""},
      {T::Boolean, u"OFF", S::Extracted, u"false", {}, u""},
      {T::Boolean, u"maybe", S::ConversionFailed, u"maybe", {}, u"not true / false - the raw value is kept"},
      {T::Timestamp,
       u"2024-01-02T03:04:05.123+01:00",
       S::Extracted,
       u"2024-01-02T03:04:05.123+01:00",
       {},
       u""},
      // The layouts record times are read in, beyond ISO: an access log's time with or without its
      // brackets, epoch seconds and milliseconds, a compact date, a time of day.
      {T::Timestamp, u"10/Oct/2000:13:55:36 -0700", S::Extracted, u"10/Oct/2000:13:55:36 -0700", {}, u""},
      {T::Timestamp, u"[10/Oct/2000:13:55:36 -0700]", S::Extracted, u"[10/Oct/2000:13:55:36 -0700]", {}, u""},
      {T::Timestamp, u"1700000000123", S::Extracted, u"1700000000123", {}, u""},
      {T::Timestamp, u"20240501-10:00:00.5", S::Extracted, u"20240501-10:00:00.5", {}, u""},
      {T::Timestamp, u"9:05:07", S::Extracted, u"9:05:07", {}, u""},
      {T::Timestamp, u"yesterday", S::ConversionFailed, u"yesterday", {}, kNotATimestamp},
      // A month name in the wrong case and a nine-digit count are no time in any layout.
      {T::Timestamp,
       u"10/oct/2000:13:55:36 -0700",
       S::ConversionFailed,
       u"10/oct/2000:13:55:36 -0700",
       {},
       kNotATimestamp},
      {T::Timestamp, u"123456789", S::ConversionFailed, u"123456789", {}, kNotATimestamp},
      {T::DurationMs, u"1500", S::Extracted, u"1500 ms", 1500, u""},
      {T::DurationMs,
       u"fast",
       S::ConversionFailed,
       u"fast",
       {},
       u"not a duration in milliseconds - the raw value is kept"},
      {T::Enum, u"X", S::Extracted, u"X", {}, u"not one of the listed values"},
      {T::Enum, u"A", S::Extracted, u"Alpha", {}, u""},
      {T::Text, u"anything", S::Extracted, u"anything", {}, u""},
  };
  for (const auto& c : kCases) {
    FieldDefinition d = stepDefinition(u"f", c.type);
    // The pairs are given to every type, though the Text, Boolean and number cases show that they
    // matter to Enum alone.
    d.values = {{u"A", u"first"}, {u"A", u"Alpha"}};  // a later pair wins
    FieldValue value = newExtractedField(d, true);
    // convert reads raw, so raw has to be set first.
    value.raw = c.raw;
    value.convert(d);
    EXPECT_EQ(value.state, c.state) << toUtf8(c.raw);
    EXPECT_EQ(value.shown, c.shown) << toUtf8(c.raw);
    EXPECT_EQ(value.note, c.note) << toUtf8(c.raw);
    EXPECT_EQ(value.hasNumber, c.number.has_value()) << toUtf8(c.raw);
    if (c.number) {
      EXPECT_EQ(value.number, *c.number) << toUtf8(c.raw);
    }
  }
}

TEST(ExtractionStepTest, ConversionWarningsAndSeverityMapping) {
  FormatDiagnostics diagnostics;
  FieldDefinition number = stepDefinition(u"count", FieldType::Integer);
  FieldValue value = newExtractedField(number, true);
  value.raw = u"abc";
  // Unlike convert alone, this also reports the failure: the note gets the field's id in front,
  // and the path gets ".type" to point at the setting that did not fit.
  convertExtractedField(value, number, {}, diagnostics);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].path, u"fields[0].type");
  EXPECT_EQ(diagnostics[0].message, u"Field \"count\": not a whole number - the raw value is kept");
  EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Warning);

  FieldDefinition level = stepDefinition(u"level", FieldType::Text);
  level.role = SemanticRole::Severity;
  // WRN is listed twice and the later pair wins, giving warning, 4; the first would give 3. ERROR
  // is not listed, so its 3 comes from the raw text read as a level name.
  const TextPairs severities = {{u"WRN", u"error"}, {u"WRN", u"warning"}};
  for (auto [raw, severity] : {std::pair<std::u16string_view, double>{u"WRN", 4}, {u"ERROR", 3}}) {
    FieldValue v = newExtractedField(level, true);
    v.raw = raw;
    convertExtractedField(v, level, severities, diagnostics);
    ASSERT_TRUE(v.hasNumber) << toUtf8(raw);
    EXPECT_EQ(v.number, severity) << toUtf8(raw);
  }
  // Neither a listed text nor a known level, so no number is set rather than a made-up severity.
  FieldValue unknown = newExtractedField(level, true);
  unknown.raw = u"loud";
  convertExtractedField(unknown, level, severities, diagnostics);
  EXPECT_FALSE(unknown.hasNumber);
}

TEST(ExtractionStepTest, ColumnStepReadsColumnsByNumberNameOrWholeLine) {
  std::u16string_view line = u"7,\"a,\"\"b\",ERROR";
  SplitBuffer split;
  splitDelimited(line, DelimiterSpec{}, split);
  std::vector<std::u16string> header = {u"Id", u"Sales", u"Level"};
  FormatDiagnostics diagnostics;
  // The record points at line, split and header instead of owning them, so they must outlive it,
  // and the split must be done first. 10 is where the line starts in the text.
  ColumnRecord record{line, &split, &header, 10, nullptr, &diagnostics};

  FieldValue second = extractColumnField(record, stepDefinition(u"s", FieldType::Text, 2), true);
  EXPECT_EQ(second.raw, u"a,\"b");
  // The opening quote is at 2, so the content begins at 3, or 13 in the text. The raw value has
  // lost its outer quotes and the doubled one is single.
  EXPECT_EQ(second.begin, 10u + 3);
  FieldValue byName = extractColumnField(record, stepDefinition(u"s", FieldType::Text, -1, u"Sales"), true);
  EXPECT_EQ(byName.raw, u"a,\"b");
  FieldValue whole = extractColumnField(record, stepDefinition(u"w", FieldType::Text, 0), true);
  EXPECT_EQ(whole.raw, line);
  EXPECT_EQ(whole.end, 10u + line.size());
  EXPECT_TRUE(diagnostics.empty());

  FieldDefinition lower = stepDefinition(u"x", FieldType::Text, -1, u"sales");  // names compare exactly
  EXPECT_EQ(extractColumnField(record, lower, true).state, FieldState::NotCaptured);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, u"Field \"x\" was not captured");
  EXPECT_EQ(diagnostics[0].path, u"fields[0]");

  // The line has three columns. A required field would be NotCaptured with a warning; an optional
  // one is Missing and the list stays at one entry.
  FieldDefinition beyond = stepDefinition(u"y", FieldType::Text, 4);
  beyond.optional = true;
  EXPECT_EQ(extractColumnField(record, beyond, true).state, FieldState::Missing);
  EXPECT_EQ(diagnostics.size(), 1u);
  // With no header a name cannot be looked up, and the null pointer must be handled as a miss.
  ColumnRecord noHeader{line, &split, nullptr, 0, nullptr, &diagnostics};
  EXPECT_EQ(extractColumnField(noHeader, stepDefinition(u"s", FieldType::Text, -1, u"Sales"), true).state,
            FieldState::NotCaptured);
}

TEST(ExtractionStepTest, HeaderNamesAndCandidates) {
  struct Case {
    std::u16string_view line;
    HeaderMode mode;
    bool taken;
    std::size_t names;
  };
  // Auto refuses a line with a number or a boolean in it, but an empty name is accepted and still
  // counted. FirstLine takes even "1,2", though not an empty line.
  const Case kCases[] = {
      {u"Id,Amount,Level", HeaderMode::Auto, true, 3}, {u"1,20.5,ERROR", HeaderMode::Auto, false, 0},
      {u"Id,,Level", HeaderMode::Auto, true, 3},       {u"Id,true", HeaderMode::Auto, false, 0},
      {u"1,2", HeaderMode::FirstLine, true, 2},        {u"Id,Level", HeaderMode::None, false, 0},
      {u"", HeaderMode::FirstLine, false, 0},
  };
  for (const auto& c : kCases) {
    std::vector<std::u16string> names;
    DelimiterSpec separators;
    separators.header = c.mode;
    EXPECT_EQ(takeHeaderNames(c.line, separators, names), c.taken) << toUtf8(c.line);
    EXPECT_EQ(names.size(), c.names) << toUtf8(c.line);
  }
  DelimiterSpec automatic;
  // Stricter than takeHeaderNames: the column count must match, and "Id,,Level", accepted above,
  // is refused here. A mode other than Auto leaves nothing to guess, so FirstLine gives no
  // candidate.
  EXPECT_TRUE(isHeaderCandidate(u"Id,Amount", automatic, 2));
  EXPECT_FALSE(isHeaderCandidate(u"Id,Amount", automatic, 3));
  EXPECT_FALSE(isHeaderCandidate(u"Id,,Level", automatic, 3));
  EXPECT_FALSE(isHeaderCandidate(u"Id,42", automatic, 2));
  DelimiterSpec decided;
  decided.header = HeaderMode::FirstLine;
  EXPECT_FALSE(isHeaderCandidate(u"Id,Amount", decided, 2));
}

TEST(ExtractionStepTest, OverridesAndLimitWarnings) {
  std::vector<FieldValue> values(3);
  values[0].id = u"msg";
  values[0].common = true;
  values[1].id = u"level";
  values[1].common = true;
  values[2].id = u"msg";
  // Only the common msg goes: level has another id, and the format's own msg is not common. That
  // one moves from index 2 to 1.
  EXPECT_EQ(removeOverriddenCommonFields(values, u"msg"), 1u);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_FALSE(values[1].common);

  // Both the Warning severity and the word "limits" are needed, so rewording such a message would
  // stop it from being recognised.
  EXPECT_TRUE(isLimitWarning({DiagnosticSeverity::Warning, u"", u"exceeded the regex engine's limits", {}}));
  EXPECT_FALSE(isLimitWarning({DiagnosticSeverity::Error, u"", u"limits", {}}));
  EXPECT_FALSE(isLimitWarning({DiagnosticSeverity::Warning, u"", u"limit", {}}));
}

}  // namespace
}  // namespace qv
