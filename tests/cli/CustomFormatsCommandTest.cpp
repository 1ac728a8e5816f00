/*
 * Runs the custom format commands against real files in the fixture's folder and checks exit
 * codes, messages and what is left on disk. The store is data/Formats: tests place profiles there
 * directly to set up a state, and write files elsewhere to act as input for validate and import.
 * Several tests are sequences in which a later run depends on the file an earlier one wrote or
 * removed, so their order matters. The last two tests call the text and hash helpers directly,
 * without a command line.
 */
#include "cli/commands/CustomFormatsCommand.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/support/CommandFixture.h"
#include "support/records/FormatProfileText.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::profileText;

struct CustomFormatsCommand : test::CommandFixture {
  // create_directory makes one level only and throws if the parent is missing, so the base fixture
  // must already have made data.
  CustomFormatsCommand() { fs::create_directory(folder.path("data/Formats")); }
  // Writes straight into the store without the checks of import, which lets a test plant a broken
  // profile or a file name that differs from the id inside.
  std::string install(std::string_view name, std::string_view text) const {
    return folder.write("data/Formats/" + std::string(name), text);
  }
  // Looks for a file name, not for an id: "mine.vnkformat.json" may hold the profile "myfmt".
  bool installed(std::string_view name) const {
    return fs::exists(folder.path("data/Formats/" + std::string(name)));
  }
};

TEST_F(CustomFormatsCommand, ListsTheStoreOrSaysItIsEmpty) {
  EXPECT_EQ(run({"formats", "custom", "list"}), 0);
  EXPECT_EQ(output.out, "No custom formats in " + folder.path("data/Formats") + "\n");
  EXPECT_EQ(run({"formats", "custom", "list", "--output", "json"}), 0);
  EXPECT_EQ(output.out, "{\"schemaVersion\":1,\"customFormats\":[]}\n");

  install("a.vnkformat.json", profileText("alpha"));
  // Valid JSON but no profile; it must appear as a row instead of making the whole list fail.
  install("b.vnkformat.json", "[]");
  EXPECT_EQ(run({"formats", "custom", "list", "--output", "csv"}), 0);
  const std::string header =
      "id,name,status,enabled,recordTypes,profileVersion,fieldSchema,errors,warnings,file\n";
  ASSERT_TRUE(output.out.starts_with(header)) << output.out;
  // Read against the header: id, name, status, enabled, 0 record types, profile version 1. The
  // match ends before fieldSchema, so this test does not depend on the hash.
  EXPECT_NE(output.out.find("alpha,N alpha,ready,true,0,1,"), std::string::npos) << output.out;
  // A file that is no profile has no id and none of the profile's own columns.
  EXPECT_NE(output.out.find("-,"), std::string::npos) << output.out;
  EXPECT_EQ(run({"formats", "custom", "list"}), 0);
  EXPECT_TRUE(output.out.starts_with("ID ")) << output.out;
}

TEST_F(CustomFormatsCommand, ValidatesWithoutInstalling) {
  const std::string good = folder.write("good.vnkformat.json", profileText("goodfmt"));
  const std::string bad = folder.write("bad.vnkformat.json", profileText("Bad"));
  EXPECT_EQ(run({"formats", "custom", "validate", good}), 0);
  EXPECT_EQ(output.out, "OK: \"N goodfmt\" (goodfmt) - 0 common fields, 0 record types\n");
  EXPECT_EQ(run({"formats", "custom", "validate", good, "--quiet"}), 0);
  EXPECT_EQ(output.out + output.err, "");

  // Quiet silences the success line but not the findings, which go to the error stream. With
  // --output json the findings are the answer itself and go to standard output.
  EXPECT_EQ(run({"formats", "custom", "validate", bad, "--quiet"}), 5);
  EXPECT_EQ(output.out, "");
  EXPECT_TRUE(output.err.starts_with("error: ")) << output.err;
  EXPECT_EQ(run({"formats", "custom", "validate", bad, "--output", "json"}), 5);
  EXPECT_TRUE(output.out.starts_with("{\"schemaVersion\":1,\"diagnostics\":[{\"severity\":\"error\""))
      << output.out;
  EXPECT_FALSE(installed("goodfmt.vnkformat.json"));

  // A file that cannot be read ends in 3, apart from the 5 for a definition that was read and
  // found wrong.
  EXPECT_EQ(run({"formats", "custom", "validate", folder.path("none.json")}), 3);
  EXPECT_TRUE(output.err.starts_with("Error: cannot read '" + folder.path("none.json") + "': "))
      << output.err;
}

// The limit counts the text after a byte order mark: a mark and exactly 1 MiB is read; a byte more is the
// definition's finding, however large the file.
TEST_F(CustomFormatsCommand, AProfileOverOneMegabyteIsSaidToBeSo) {
  std::string text = "\xEF\xBB\xBF" + profileText("bigfmt");
  // Pads with spaces to 1,048,579 bytes, the 3 of the mark plus 1 MiB of text. A start of 503
  // bytes, for example, would get 1,048,076 spaces. They go in before the last character, so the
  // definition keeps its ending.
  text.insert(text.size() - 1, 1'048'576 + 3 - text.size(), ' ');
  const std::string exact = folder.write("exact.vnkformat.json", text);
  EXPECT_EQ(run({"formats", "custom", "validate", exact, "--quiet"}), 0) << output.err;
  text.insert(text.size() - 1, " ");
  const std::string over = folder.write("over.vnkformat.json", text);
  // The list is built before the loop resizes text, so the first size is the 1,048,580 bytes just
  // reached and leaves text as it is. The second, 5,242,880 bytes, shows that a file far over the
  // limit gets the same finding and not a read error.
  for (const std::size_t size : {text.size(), std::size_t{5u << 20}}) {
    text.resize(size, ' ');
    folder.write("over.vnkformat.json", text);
    EXPECT_EQ(run({"formats", "custom", "validate", over}), 5) << size;
    EXPECT_NE(output.err.find("The definition is larger than 1 MB"), std::string::npos) << output.err;
  }
}

TEST_F(CustomFormatsCommand, ImportsRefusingATakenIdUnlessToldWhatToDo) {
  // The installed file has another name than the imported one, so the clash can only be found
  // through the id inside.
  install("mine.vnkformat.json", profileText("myfmt"));
  const std::string file = folder.write("def.vnkformat.json", profileText("myfmt"));
  EXPECT_EQ(run({"formats", "custom", "import", file}), 5);
  EXPECT_EQ(output.err, "Error: a custom format with the id 'myfmt' is installed; add --replace or --copy\n");

  // The copy gets a new id, and its file is named after that id. The original stays, so the
  // --replace run below still has something to replace.
  EXPECT_EQ(run({"formats", "custom", "import", file, "--copy"}), 0);
  EXPECT_TRUE(output.out.starts_with("Installed custom format 'myfmt-copy' (")) << output.out;
  EXPECT_TRUE(installed("myfmt-copy.vnkformat.json"));

  EXPECT_EQ(run({"formats", "custom", "import", file, "--replace", "--output", "json"}), 0);
  EXPECT_NE(output.out.find("\"id\":\"myfmt\""), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("\"replaced\":true,\"copied\":false"), std::string::npos) << output.out;

  const std::string bad = folder.write("bad.vnkformat.json", profileText("Bad"));
  EXPECT_EQ(run({"formats", "custom", "import", bad, "--quiet"}), 5);
  // Even with --quiet the findings come first, indented by two spaces, and the closing error
  // follows them.
  EXPECT_TRUE(output.err.starts_with("  ")) << output.err;
  EXPECT_NE(output.err.find("Error: '" + bad +
                            "' has errors and was not installed (\"varnek formats custom "
                            "validate\" lists them)\n"),
            std::string::npos)
      << output.err;
}

TEST_F(CustomFormatsCommand, ExportsOneOrAllWithoutOverwritingUnasked) {
  install("alpha.vnkformat.json", profileText("alpha"));
  install("beta.vnkformat.json", profileText("beta"));
  const std::string target = folder.path("out.json");
  EXPECT_EQ(run({"formats", "custom", "export", "nosuch", target}), 5);
  EXPECT_EQ(output.err, "Error: no custom format with the id 'nosuch'\n");
  EXPECT_EQ(run({"formats", "custom", "export", "alpha", target}), 0);
  EXPECT_EQ(output.out, "Exported 'alpha' to " + target + " (definition only)\n");
  EXPECT_NE(folder.read("out.json").find("\"alpha\""), std::string::npos);
  // The run before created the target, so the same command is now refused until --force is given.
  EXPECT_EQ(run({"formats", "custom", "export", "alpha", target}), 5);
  EXPECT_EQ(output.err, "Error: '" + target + "' exists; add --force to overwrite it\n");
  EXPECT_EQ(run({"formats", "custom", "export", "alpha", target, "--force"}), 0);

  // The test makes neither level of this path; export-all has to create both.
  const std::string out = folder.path("all/deeper");
  EXPECT_EQ(run({"formats", "custom", "export-all", out, "--output", "csv"}), 0);
  EXPECT_EQ(output.out, "id,result,file\nalpha,exported," + out + "/alpha.vnkformat.json\nbeta,exported," +
                            out + "/beta.vnkformat.json\n");
  // Existing files are skipped and the command still succeeds, unlike the single export, which
  // ends in 5. Three line ends are the header and one row for each format.
  EXPECT_EQ(run({"formats", "custom", "export-all", out, "--output", "csv"}), 0);
  EXPECT_EQ(std::count(output.out.begin(), output.out.end(), '\n'), 3);
  EXPECT_NE(output.out.find("alpha,skipped (exists; --force overwrites),"), std::string::npos) << output.out;

  const std::string notFolder = folder.write("plain.txt", "x");
  EXPECT_EQ(run({"formats", "custom", "export-all", notFolder}), 5);
  EXPECT_EQ(output.err, "Error: '" + notFolder + "' is not a folder\n");
}

TEST_F(CustomFormatsCommand, ExportAllReportsAnEmptyStore) {
  EXPECT_EQ(run({"formats", "custom", "export-all", folder.path("out")}), 0);
  EXPECT_EQ(output.out, "No custom formats to export\n");
}

TEST_F(CustomFormatsCommand, RemovesOnlyWithConfirmation) {
  const std::string file = install("mine.vnkformat.json", profileText("myfmt"));
  // Without --yes nothing is deleted, and the message names the file that would go. The last run
  // ends in 5 because the id is no longer in the store.
  EXPECT_EQ(run({"formats", "custom", "remove", "myfmt"}), 11);
  EXPECT_EQ(output.err, "Error: this deletes " + file + "; add --yes to confirm\n");
  EXPECT_TRUE(installed("mine.vnkformat.json"));
  EXPECT_EQ(run({"formats", "custom", "remove", "myfmt", "--yes"}), 0);
  EXPECT_EQ(output.out, "Removed custom format 'myfmt'\n");
  EXPECT_FALSE(installed("mine.vnkformat.json"));
  EXPECT_EQ(run({"formats", "custom", "remove", "myfmt", "--yes"}), 5);
}

TEST(DefinitionFindingText, AddsThePositionUnlessNamed) {
  struct Case {
    FormatDiagnostic finding;
    std::u16string_view text;
  };
  // Positions are stored from 0 and shown from 1, so 4 becomes "position 5". A message that
  // already names its position gets no second one, and an empty field name leaves out the "name: "
  // prefix.
  const Case cases[] = {
      {{DiagnosticSeverity::Error, u"", u"no id", std::nullopt}, u"no id"},
      {{DiagnosticSeverity::Error, u"framing.start", u"bad pattern", 4},
       u"framing.start: bad pattern (position 5)"},
      {{DiagnosticSeverity::Warning, u"x", u"fails at position 2", 1}, u"x: fails at position 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(definitionFindingText(c.finding), c.text) << utf16ToUtf8(c.text);
  const auto records = definitionFindingRecords({cases[0].finding, cases[1].finding});
  ASSERT_EQ(records.size(), 2u);
  // Column 2 is the position. With none stored the value is marked absent instead of being given
  // as 0, which could be taken for a real one.
  EXPECT_EQ(records[0][2].value.kind, CliValue::Kind::Absent);
  EXPECT_EQ(records[1][2].value.number, 5u);
  EXPECT_EQ(findingSeverityName(DiagnosticSeverity::Info), u"info");
}

FieldDefinition field(std::u16string id, FieldType type) {
  FieldDefinition made;
  made.id = std::move(id);
  made.type = type;
  return made;
}

// Checks that the description depends on the set of id and type pairs, not on their order, their
// repetition or whether they are common fields or belong to a record type.
TEST(DescribeDefinitionFields, HashesTheSortedDistinctFieldTypes) {
  FormatDefinition definition;
  EXPECT_EQ(describeDefinitionFields(definition), u"67f80c33");  // no field: the start value folded
  // Here b is both a common field and a field of the record type, and a belongs to the record type
  // alone. Sorted and without the repeat that is a Text, b Integer, the same set as in reordered.
  definition.fields.push_back(field(u"b", FieldType::Integer));
  RecordTypeDefinition type;
  type.fields = {field(u"a", FieldType::Text), field(u"b", FieldType::Integer)};
  definition.recordTypes.push_back(type);
  FormatDefinition reordered;
  reordered.fields = {field(u"a", FieldType::Text), field(u"b", FieldType::Integer)};
  EXPECT_EQ(describeDefinitionFields(definition), describeDefinitionFields(reordered));
  // Pins the value itself: the comparison above would still hold if the hash changed for both
  // definitions alike.
  EXPECT_EQ(describeDefinitionFields(definition), u"bd1b35a6");
  reordered.fields[1].type = FieldType::Text;
  EXPECT_NE(describeDefinitionFields(definition), describeDefinitionFields(reordered));
}

}  // namespace
}  // namespace qv
