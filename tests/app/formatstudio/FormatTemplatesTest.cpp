// The templates new custom formats start from and the free id of a new profile.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/formatstudio/FormatTemplates.h"
#include "app/formatstudio/SampleHeaderLine.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"

namespace qv::app {
namespace {

// Checks the functions that build and adjust format definitions, without any window. Templates are
// built by templateDefinition and passed through checkFormatProfile, so they are judged by whether
// they compile as well as by their fields. The other tests cover picking a free id, fitting a
// delimited definition to real columns, and rebuilding a header line for text that was cut from
// below it.
TEST(FormatTemplates, EveryTemplateIsAValidProfileWithItsFields) {
  const struct {
    FormatTemplate which;
    FramingKind framing;
    std::vector<std::u16string> fields;
  } cases[] = {
      {FormatTemplate::LineBased, FramingKind::Line, {u"timestamp", u"level", u"message"}},
      {FormatTemplate::MultiLine, FramingKind::Multiline, {u"timestamp", u"level", u"message"}},
      {FormatTemplate::CloneApplicationLog,
       FramingKind::Multiline,
       {u"timestamp", u"level", u"component", u"message"}},
      {FormatTemplate::Delimited, FramingKind::Delimited, {u"timestamp", u"level", u"message"}},
  };
  for (const auto& one : cases) {
    const FormatDefinition definition = templateDefinition(one.which, u"billing", u"billing format");
    EXPECT_EQ(definition.priority, 50);
    EXPECT_TRUE(definition.author.empty());
    EXPECT_EQ(definition.framing.kind, one.framing);
    std::vector<std::u16string> ids;
    for (const FieldDefinition& field : definition.fields) ids.push_back(field.id);
    // Comparing whole vectors checks the order too, which matters for formats that read their
    // fields by column position.
    EXPECT_EQ(ids, one.fields);
    EXPECT_EQ(definition.fields[0].path, u"fields[0]");
    const std::shared_ptr<const CompiledFormat> compiled = checkFormatProfile(definition);
    // On failure the first diagnostic is printed along with the template's number, since the loop
    // gives no other hint of which case broke.
    EXPECT_TRUE(compiled->isUsable())
        << static_cast<int>(one.which) << ": "
        << (compiled->diagnostics.empty() ? std::string()
                                          : std::string(compiled->diagnostics[0].message.begin(),
                                                        compiled->diagnostics[0].message.end()));
  }
  const FormatDefinition lines = templateDefinition(FormatTemplate::LineBased, u"billing", u"billing format");
  EXPECT_EQ(lines.fields[0].groupName, u"timestamp");
  // Line templates find a field by its group name, while the delimited one uses a column number
  // counted from 1: the third field, message, reads column 3.
  EXPECT_EQ(templateDefinition(FormatTemplate::Delimited, u"csvish", u"x").fields[2].groupNumber, 3);
  const FormatDefinition cloned = templateDefinition(FormatTemplate::CloneApplicationLog, u"app-log", u"x");
  ASSERT_EQ(cloned.recordTypes.size(), 2u);
  EXPECT_EQ(cloned.recordTypes[0].id, u"ERROR");
  // The fallback comes after the specific ERROR type.
  EXPECT_TRUE(cloned.recordTypes[1].fallback);
}

TEST(FormatTemplates, AUniqueIdIsTheBaseWhenFreeElseANumberedFormCutToFit) {
  std::set<std::u16string> taken{u"a-format"};
  // Captures the set by reference, so ids inserted later in the test are seen as taken by the same
  // callback.
  const FormatIdTaken test = [&](std::u16string_view id) { return taken.contains(std::u16string(id)); };
  EXPECT_EQ(uniqueFormatId(u"billing", test), u"billing");
  EXPECT_EQ(uniqueFormatId(u"a-format", test), u"a-format-2");
  taken.insert(u"a-format-2");
  EXPECT_EQ(uniqueFormatId(u"a-format", test), u"a-format-3");
  // One letter and 63 more make 64 characters, the longest form expected here. Adding "-2" needs
  // two of them, so the base is cut to 62 and the result is 64 long again.
  const std::u16string longBase = u"l" + std::u16string(63, u'x');
  taken.insert(longBase);
  EXPECT_EQ(uniqueFormatId(longBase, test), longBase.substr(0, 62) + u"-2");
}

std::vector<std::u16string> fieldIds(const FormatDefinition& definition) {
  std::vector<std::u16string> ids;
  for (const FieldDefinition& field : definition.fields) ids.push_back(field.id);
  return ids;
}

TEST(FitDelimitedColumns, NamesOneOptionalFieldPerColumnAfterItsHeader) {
  FormatDefinition definition = templateDefinition(FormatTemplate::Delimited, u"data", u"data format");
  // Expected ids, worked through: "2024 total" starts with a digit, so it gets the prefix column1_
  // and its space becomes an underscore; the second Level gets _2; the empty name becomes column4
  // after its position; the accented letter turns into an underscore. The count passed is 0, yet
  // six fields result, so the names decide.
  fitDelimitedColumns(definition, DelimiterSpec{u';', u'\'', EscapeMode::Backslash, HeaderMode::Auto},
                      {u"2024 total", u"Level", u"Level", u"", u"time", u"caf\u00E9"}, 0);
  EXPECT_EQ(fieldIds(definition), (std::vector<std::u16string>{u"column1_2024_total", u"Level", u"Level_2",
                                                               u"column4", u"time", u"caf_"}));
  EXPECT_EQ(definition.framing.delimiter, u';');
  EXPECT_EQ(definition.framing.quote, u'\'');
  EXPECT_EQ(definition.framing.escape, EscapeMode::Backslash);
  // Auto is settled here: given names mean that the first line is a header.
  EXPECT_EQ(definition.framing.header, HeaderMode::FirstLine);
  EXPECT_TRUE(definition.envelope.empty());
  for (std::size_t i = 0; i < definition.fields.size(); ++i) {
    // The index counts from 0 and column numbers from 1, so fields[0] reads column 1.
    EXPECT_EQ(definition.fields[i].groupNumber, static_cast<std::int32_t>(i + 1));
    EXPECT_TRUE(definition.fields[i].optional);
  }
  // Roles follow from the column names: Level becomes the severity and time the timestamp, while
  // an unnamed column gets none.
  EXPECT_EQ(definition.fields[1].role, SemanticRole::Severity);
  EXPECT_EQ(definition.fields[4].role, SemanticRole::Timestamp);
  EXPECT_EQ(definition.fields[4].type, FieldType::Timestamp);
  EXPECT_EQ(definition.fields[3].role, SemanticRole::None);
  EXPECT_FALSE(hasErrorDiagnostic(checkFormatProfile(definition)->diagnostics));
}

TEST(FitDelimitedColumns, CountsColumnsWithoutHeaderAndStopsAtSixtyFour) {
  FormatDefinition wide = templateDefinition(FormatTemplate::Delimited, u"wide", u"wide");
  // Without names the count decides, and 70 is cut to 64. The ids then run from column1 to
  // column64.
  fitDelimitedColumns(wide, DelimiterSpec{}, {}, 70);
  ASSERT_EQ(wide.fields.size(), 64u);
  EXPECT_EQ(wide.fields[63].id, u"column64");
  EXPECT_EQ(wide.framing.header, HeaderMode::None);

  FormatDefinition none = templateDefinition(FormatTemplate::Delimited, u"none", u"none");
  // With neither names nor a count there is nothing to fit, so the template's three fields stay,
  // but the delimiter and header mode are still applied.
  fitDelimitedColumns(none, DelimiterSpec{u'\t', u'"', EscapeMode::Doubled, HeaderMode::Auto}, {}, 0);
  EXPECT_EQ(fieldIds(none), (std::vector<std::u16string>{u"timestamp", u"level", u"message"}));
  EXPECT_EQ(none.framing.header, HeaderMode::None);
  EXPECT_EQ(none.framing.delimiter, u'\t');
}

TEST(HeaderLineFor, PutsTheColumnNamesInFrontOnlyWhenTheTextLacksThem) {
  FormatContext csv;
  csv.kind = kFormatCsv;
  csv.columnNames = {u"time", u"level", u"a,b", u"say \"hi\""};
  // A name holding the delimiter or a quote is wrapped in quotes, and inner quotes are doubled:
  // say "hi" becomes "say ""hi""".
  EXPECT_EQ(headerLineFor(csv, u"2026,INFO,x,y"), u"time,level,\"a,b\",\"say \"\"hi\"\"\"");
  // The text already begins with the very same header line, so adding another would repeat it as
  // data.
  EXPECT_FALSE(headerLineFor(csv, u"time,level,\"a,b\",\"say \"\"hi\"\"\"\n1,2,3,4").has_value());
  csv.escape = EscapeMode::Backslash;
  EXPECT_EQ(headerLineFor(csv, u"1,2,3,4"), u"time,level,\"a,b\",\"say \\\"hi\\\"\"");
  // Assumed names did not come from the file, so no header is made from them.
  csv.namesAssumed = true;
  EXPECT_FALSE(headerLineFor(csv, u"1,2,3,4").has_value());
  FormatContext text;
  // Column names alone are not enough: the kind was not set to CSV here, and no header results.
  text.columnNames = {u"time"};
  EXPECT_FALSE(headerLineFor(text, u"1").has_value());
}

}  // namespace
}  // namespace qv::app
