/*
 * Checks how the command line's results are written in the text, JSON, JSON Lines and CSV modes.
 * CapturedOutput collects standard output and standard error as strings, so each expectation fixes
 * the exact bytes, including spacing and line ends. The last test covers the quoting of single CSV
 * fields.
 */
#include "cli/output/CliOutput.h"

#include <gtest/gtest.h>

#include "cli/support/CliTestSupport.h"
#include "core/text/csv/CsvField.h"

namespace qv {
namespace {

cli::ParsedCommandLine withMode(cli::OutputFormat mode, bool quiet = false) {
  cli::ParsedCommandLine parsed;
  parsed.global.output = mode;
  parsed.global.quiet = quiet;
  return parsed;
}

TEST(CliOutput, PrintsOneRecordInEveryMode) {
  // "problem" holds an empty CliValue, which drops the field from text and JSON. An empty string
  // is a value and is kept, as the CSV case below shows.
  const CliRecord record{{"autostart", std::u16string(u"absent")},
                         {"description", std::u16string(u"Not installed")},
                         {"problem", CliValue()},
                         {"count", std::uint64_t{42}},
                         {"on", true}};
  test::CapturedOutput text;
  text.printObject(cli::OutputFormat::Text, record);
  // Values line up one space after the longest name: "description:" has 12 characters, so they
  // start in column 14.
  EXPECT_EQ(text.out,
            "autostart:   absent\ndescription: Not installed\ncount:       42\non:          true\n");

  test::CapturedOutput json;
  json.printObject(cli::OutputFormat::Json, record);
  EXPECT_EQ(json.out,
            "{\"schemaVersion\":1,\"autostart\":\"absent\",\"description\":\"Not "
            "installed\",\"count\":42,\"on\":true}\n");

  test::CapturedOutput csv;
  csv.printObject(cli::OutputFormat::Csv, {{"a", std::u16string()}, {"b", std::u16string(u"x")}});
  EXPECT_EQ(csv.out, "a,b\n,x\n");
}

TEST(CliOutput, PrintsListsAndEmptyLists) {
  const std::vector<CliRecord> records = {
      {{"path", std::u16string(u"/a")}, {"lastUsed", std::u16string(u"2026")}, {"uses", std::uint64_t{3}}},
      {{"path", std::u16string(u"/longer/path")}, {"lastUsed", std::u16string()}, {"uses", std::uint64_t{1}}},
  };
  test::CapturedOutput text;
  // The column list selects fields but does not order them: "lastUsed" is named first, yet PATH
  // comes first, as in the records. The path column is 12 wide plus two spaces, and an empty last
  // cell leaves no trailing blanks.
  text.jsonArray(withMode(cli::OutputFormat::Text), "recentFiles", records, {"lastUsed", "path"});
  EXPECT_EQ(text.out, "PATH          LASTUSED\n/a            2026\n/longer/path\n");

  test::CapturedOutput quiet;
  // Quiet drops the header, which leaves bare paths that a script can read line by line.
  quiet.jsonArray(withMode(cli::OutputFormat::Text, true), "recentFiles", records, {"path"});
  EXPECT_EQ(quiet.out, "/a\n/longer/path\n");

  test::CapturedOutput jsonl;
  jsonl.jsonArray(withMode(cli::OutputFormat::Jsonl), "recentFiles", records, {});
  EXPECT_EQ(jsonl.out,
            "{\"path\":\"/a\",\"lastUsed\":\"2026\",\"uses\":3}\n{\"path\":\"/longer/"
            "path\",\"lastUsed\":\"\",\"uses\":1}\n");

  // An empty list prints nothing in these modes. JSON still prints its wrapper, because a reader
  // needs one valid document.
  for (const auto mode : {cli::OutputFormat::Text, cli::OutputFormat::Jsonl, cli::OutputFormat::Csv}) {
    test::CapturedOutput empty;
    empty.jsonArray(withMode(mode), "recentFiles", {}, {});
    EXPECT_EQ(empty.out, "");
  }
  test::CapturedOutput emptyJson;
  emptyJson.jsonArray(withMode(cli::OutputFormat::Json), "recentFiles", {}, {});
  EXPECT_EQ(emptyJson.out, "{\"schemaVersion\":1,\"recentFiles\":[]}\n");
}

TEST(CliOutput, EscapesJsonByteByByte) {
  const std::u16string text = std::u16string(u"q\"b\\t\tn\n\x01\x7f/\u00e9");
  EXPECT_EQ(utf16ToUtf8(cliFieldsToJson({{"v", text}}, false)),
            "{\"v\":\"q\\\"b\\\\t\\tn\\n\\u0001\\u007f/\u00e9\"}");
}

TEST(CliOutput, ErrorsGoToStandardErrorAndAsJson) {
  test::CapturedOutput text;
  // error() returns the code it was given, so a command can report and return in one statement.
  // Code 2 adds the usage hint built from the command name.
  EXPECT_EQ(text.error(withMode(cli::OutputFormat::Text), 2, u"bad", u"monitor list", 0), 2);
  EXPECT_EQ(text.err, "Error: bad\nRun \"varnek help monitor list\" for usage.\n");
  EXPECT_EQ(text.out, "");

  test::CapturedOutput other;
  other.error(withMode(cli::OutputFormat::Csv), 3, u"gone", u"monitor list", 0);
  EXPECT_EQ(other.err, "Error: gone\n");
  EXPECT_EQ(other.out, "");

  test::CapturedOutput json;
  // In the JSON modes the error goes to standard output, where the caller expects its document,
  // and quiet does not suppress it.
  json.error(withMode(cli::OutputFormat::Json, true), 3, u"gone", {}, 0);
  EXPECT_EQ(json.out, "{\"schemaVersion\":1,\"error\":{\"code\":\"FileNotFound\",\"message\":\"gone\"}}\n");
  test::CapturedOutput system;
  // A system error number other than 0 adds the "win32" field. The case above passes 0 and has
  // none.
  system.error(withMode(cli::OutputFormat::Jsonl), 5, u"io", {}, 13);
  EXPECT_EQ(
      system.out,
      "{\"schemaVersion\":1,\"error\":{\"code\":\"OperationFailed\",\"message\":\"io\",\"win32\":13}}\n");

  test::CapturedOutput planned;
  EXPECT_EQ(planned.notImplemented(withMode(cli::OutputFormat::Text), u"favorites open", false), 9);
  EXPECT_EQ(planned.err, "Error: 'favorites open' is planned but not available in this version\n");
}

TEST(CliOutput, QuietDropsLinesAndWarningsOnly) {
  test::CapturedOutput out;
  const auto quiet = withMode(cli::OutputFormat::Text, true);
  out.writeLine(quiet, u"Done.");
  out.warning(quiet, u"careful");
  // Takes only a format and no parsed command line, so the quiet flag does not reach it: the
  // result itself is still printed.
  out.printObject(cli::OutputFormat::Text, {{"k", std::u16string(u"v")}});
  EXPECT_EQ(out.out, "k: v\n");
  EXPECT_EQ(out.err, "");
}

// A leading =, +, - or @ would make a spreadsheet treat the field as a formula, so an apostrophe
// goes in front. Quoting comes after that, which is why =a,b ends up with the apostrophe inside
// the quotes.
TEST(CsvField, QuotesAndGuardsFormulas) {
  struct Case {
    std::u16string_view text;
    std::u16string_view field;
  };
  const Case cases[] = {
      {u"", u""},
      {u"plain", u"plain"},
      {u"a,b", u"\"a,b\""},
      {u"say \"x\"", u"\"say \"\"x\"\"\""},
      {u"line\nbreak", u"\"line\nbreak\""},
      {u"trailing ", u"\"trailing \""},
      {u" leading", u"\" leading\""},
      {u"=SUM(A1)", u"'=SUM(A1)"},
      {u"+1", u"'+1"},
      {u"-2", u"'-2"},
      {u"@cmd", u"'@cmd"},
      {u"=a,b", u"\"'=a,b\""},
  };
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text, u','), c.field) << utf16ToUtf8(c.text);
  // Quoting depends on the separator in use: with tabs, a comma is ordinary text.
  EXPECT_EQ(csvField(u"a,b", u'\t'), u"a,b");
}

}  // namespace
}  // namespace qv
