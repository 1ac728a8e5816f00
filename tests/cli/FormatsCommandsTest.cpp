/*
 * Runs the formats and config commands through run(), which returns the exit code and leaves the
 * printed text in output.out and output.err for the checks that follow. Input files are written
 * below the fixture's folder first, and custom profiles go into data/Formats, so a profile counts
 * only for runs made after it is written. Runs in safe mode act as the counterpart, where those
 * profiles must have no effect. The last test needs no command: it builds a detection result by
 * hand and checks the text made from it.
 */
#include "cli/commands/FormatsCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

// --safe-mode typed after the command, as a user types it.
struct FormatsCommands : test::CommandFixture {
  // The arguments are taken by value, so the flag is added to a copy. The exit code and output are
  // read afterwards just as with run().
  int runInSafeMode(std::vector<std::string> arguments) {
    arguments.push_back("--safe-mode");
    return run(arguments);
  }
};

TEST_F(FormatsCommands, ListsTheBuiltInFormats) {
  EXPECT_EQ(run({"formats", "list", "--output", "csv"}), 0);
  EXPECT_TRUE(output.out.starts_with("key,name,category,family,status,capabilities,extensions\n"));
  // One line break for the header and one for each of 39 rows, so adding or removing a built-in
  // format means changing this number.
  EXPECT_EQ(std::count(output.out.begin(), output.out.end(), '\n'), 40);
  EXPECT_EQ(run({"formats", "list"}), 0);
  // Without --output the same list is a text table with its heading in capitals, not the
  // lower-case CSV header.
  EXPECT_TRUE(output.out.starts_with("KEY ")) << output.out;
}

TEST_F(FormatsCommands, DetectsAFileOrReportsWhyItCannot) {
  std::string lines;
  // Twenty objects, one to a line and each ended by a bare \n, are what the checks below for JSON
  // Lines and LF rest on.
  for (int i = 0; i < 20; ++i) lines += "{\"level\":\"info\",\"n\":" + std::to_string(i) + "}\n";
  folder.write("app.log", lines);
  EXPECT_EQ(run({"formats", "detect", folder.path("app.log"), "--output", "json"}), 0);
  EXPECT_NE(output.out.find("\"format\":\"builtin:jsonl\""), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("\"lineEndings\":\"LF\""), std::string::npos) << output.out;

  // A file that cannot be opened gives exit code 3, and the message names the path before the
  // reason. The reason itself is not compared.
  EXPECT_EQ(run({"formats", "detect", folder.path("none.log")}), 3);
  EXPECT_TRUE(output.err.starts_with("Error: cannot open '" + folder.path("none.log") + "': ")) << output.err;
}

// A whole document is told by its kind: markup is HTML by its doctype, its html element or its name,
// else XML; one JSON value is JSON, a JSON value a line JSON Lines; a log is neither.
TEST_F(FormatsCommands, DetectsTheKindOfAWholeDocument) {
  std::string records;
  // These records end in \r\n, so JSON Lines must also be recognised when a carriage return
  // follows each object.
  for (int i = 0; i < 5; ++i) records += "{\"level\":\"info\",\"n\":" + std::to_string(i) + "}\r\n";
  struct Case {
    const char* name;
    std::string content;
    const char* format;
  };
  // Several names and contents pull in different directions. page.xml is HTML because its element
  // is HTML, whatever its case, and page.xhtml is HTML by its name although it opens with an XML
  // declaration. doc.json spreads one value over several lines, so it is not JSON Lines, and the
  // <disk> inside server.log does not make a log into markup.
  const Case cases[] = {
      {"doc.json", "\n  {\"a\": [1, 2],\n   \"b\": {\"c\": null}}\n", "builtin:json"},
      {"events.jsonl", records, "builtin:jsonl"},
      {"feed.xml", "<?xml version=\"1.0\"?>\n<feed><entry id=\"1\"/></feed>\n", "builtin:xml"},
      {"page.html", "  <!DOCTYPE HTML>\n<html><body>x</body></html>\n", "builtin:html"},
      {"page.xml", "<HTML><body>x</body></HTML>\n", "builtin:html"},
      {"page.xhtml", "<?xml version=\"1.0\"?>\n<page/>\n", "builtin:html"},
      {"server.log", "2024-01-01 10:00:00 INFO started\n2024-01-01 10:00:01 WARN <disk> low\n",
       "builtin:applog"},
  };
  for (const Case& c : cases) {
    folder.write(c.name, c.content);
    EXPECT_EQ(run({"formats", "detect", folder.path(c.name), "--output", "json"}), 0) << c.name;
    // The closing quote is part of the searched text: without it, builtin:json would also be found
    // in builtin:jsonl and a wrong answer would pass.
    EXPECT_NE(output.out.find(std::string("\"format\":\"") + c.format + "\""), std::string::npos)
        << c.name << ": " << output.out;
  }
}

// A custom profile that claims files named app.log.
constexpr std::string_view kClaimingProfile =
    R"J({"schemaVersion": 1, "id": "myfmt", "name": "My format", "framing": {"kind": "line"},
        "fileMatch": {"names": ["app.log"]}})J";

// The same file is detected twice with the profile in place, so the two results can differ only
// through --safe-mode.
TEST_F(FormatsCommands, DetectionConsidersCustomFormatsExceptInSafeMode) {
  ::mkdir(folder.path("data/Formats").c_str(), 0700);
  folder.write("data/Formats/myfmt.vnkformat.json", kClaimingProfile);
  // Plain words give the profile nothing to match in the content; its claim rests on the file name
  // alone.
  folder.write("app.log", "plain words\nmore words\n");
  EXPECT_EQ(run({"formats", "detect", folder.path("app.log"), "--output", "json"}), 0);
  EXPECT_NE(output.out.find("\"format\":\"custom:myfmt\",\"formatName\":\"My format\""), std::string::npos)
      << output.out;
  EXPECT_NE(output.out.find("\"confidenceLevel\":\"custom profile\""), std::string::npos) << output.out;
  // The candidates text names the custom profile as chosen and still goes on to say what built-in
  // detection found.
  EXPECT_NE(output.out.find("\"candidates\":\"custom:myfmt chosen; built-in detection: "), std::string::npos)
      << output.out;
  EXPECT_EQ(runInSafeMode({"formats", "detect", folder.path("app.log"), "--output", "json"}), 0);
  // The word must be missing from the whole output, so the profile may not appear even among the
  // candidates that were considered.
  EXPECT_EQ(output.out.find("custom"), std::string::npos) << output.out;
}

// Sets a folder rule against the content: the rule says CSV while the lines are JSON Lines. The
// rule must win, and the result must still tell what detection would have chosen.
TEST_F(FormatsCommands, ResolvesAFileWithItsFolderConfiguration) {
  ::mkdir(folder.path("logs").c_str(), 0700);
  folder.write("logs/.varnek",
               R"({"schemaVersion": 1, "rules": [{"match": "x.log", "format": "builtin:csv"}]})");
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "{\"level\":\"info\",\"n\":" + std::to_string(i) + "}\n";
  const std::string file = folder.write("logs/x.log", lines);

  EXPECT_EQ(run({"formats", "resolve", file, "--output", "json"}), 0);
  // This is a reference to output.out, not a copy, so the checks made through it have to come
  // before the next run replaces the text.
  const std::string& json = output.out;
  EXPECT_TRUE(json.starts_with("{\"schemaVersion\":1,\"file\":")) << json;
  EXPECT_NE(json.find("\"format\":\"builtin:csv\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"source\":\"file-rule\""), std::string::npos) << json;
  // The result names both the configuration file and the match text of the rule, so a user can
  // find which line decided the format.
  EXPECT_NE(json.find("\"config\":\"" + folder.path("logs/.varnek") + "\",\"rule\":\"x.log\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"automatic\":\"builtin:jsonl\""), std::string::npos) << json;
  // The conflict is true because the rule's builtin:csv differs from the automatic builtin:jsonl.
  // It is not counted as a warning, which the next check shows.
  EXPECT_NE(json.find("\"conflict\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"warnings\":0"), std::string::npos) << json;

  EXPECT_EQ(run({"formats", "resolve", file}), 0);
  EXPECT_FALSE(output.out.empty());
  // The schemaVersion field belongs to the JSON form and must not leak into the text meant for
  // people.
  EXPECT_EQ(output.out.find("schemaVersion"), std::string::npos) << output.out;

  EXPECT_EQ(run({"formats", "resolve", folder.path("none.log")}), 3);
  EXPECT_TRUE(output.err.starts_with("Error: cannot open '")) << output.err;
}

TEST_F(FormatsCommands, ValidatesAFolderConfiguration) {
  ::mkdir(folder.path("logs").c_str(), 0700);
  ::mkdir(folder.path("empty").c_str(), 0700);
  const std::string config =
      folder.write("logs/.varnek", R"({"schemaVersion": 1, "defaults": {"format": "builtin:jsonl"},
                         "rules": [{"match": "a.log", "format": "custom:myfmt"}]})");
  // A folder is accepted in place of the file, and the .varnek inside it is the one validated. A
  // format that is not available is only a warning, so the exit code stays 0.
  EXPECT_EQ(runInSafeMode({"config", "validate", folder.path("logs")}), 0);
  // Cuts out the first line with its line break, so the path is compared in full up to the end of
  // the line.
  EXPECT_EQ(output.out.substr(0, output.out.find('\n') + 1), "OK: " + config + "\n");
  EXPECT_NE(output.out.find("  root:     no\n  default:  builtin:jsonl ("), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("  rule 1:   a.log -> custom:myfmt ("), std::string::npos) << output.out;
  EXPECT_EQ(output.err, "Warning: rule 1: custom:myfmt is not installed or not enabled here\n");

  ::mkdir(folder.path("data/Formats").c_str(), 0700);
  folder.write("data/Formats/myfmt.vnkformat.json", kClaimingProfile);
  // With the profile in place the same configuration gives no warning, and the rule now shows the
  // profile's name. This time the file itself is passed instead of its folder.
  EXPECT_EQ(run({"config", "validate", config}), 0);
  EXPECT_EQ(output.err, "");
  EXPECT_NE(output.out.find("-> custom:myfmt (My format)"), std::string::npos) << output.out;
  EXPECT_EQ(run({"config", "validate", config, "--quiet"}), 0);
  // Joining both streams checks in one step that --quiet leaves nothing on either of them when the
  // file is valid.
  EXPECT_EQ(output.out + output.err, "");

  // A folder without .varnek and a path that does not exist share exit code 3 but have different
  // messages.
  EXPECT_EQ(run({"config", "validate", folder.path("empty")}), 3);
  EXPECT_EQ(output.err, "Error: there is no .varnek in '" + folder.path("empty") + "'\n");
  EXPECT_EQ(run({"config", "validate", folder.path("none.varnek")}), 3);
  EXPECT_EQ(output.err, "Error: '" + folder.path("none.varnek") + "' does not exist\n");
}

TEST_F(FormatsCommands, RefusesAnInvalidFolderConfiguration) {
  // The default format is a valid one; the negative schemaVersion is the single error that the
  // report must count.
  const std::string config =
      folder.write(".varnek", R"({"schemaVersion": -1, "defaults": {"format": "builtin:csv"}})");
  // An invalid file gives exit code 5, yet the JSON report is still written to standard output, so
  // a script can read the findings.
  EXPECT_EQ(run({"config", "validate", config, "--output", "json"}), 5);
  EXPECT_NE(output.out.find("\"valid\":false,\"root\":false,\"rules\":0,\"errors\":1"), std::string::npos)
      << output.out;
  // The default named in a refused file is left out of the report, since none of that file is
  // applied.
  EXPECT_EQ(output.out.find("defaultFormat"), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("\"findings\":\"error: "), std::string::npos) << output.out;

  EXPECT_EQ(run({"config", "validate", config, "--quiet"}), 5);
  EXPECT_TRUE(output.err.starts_with("Error: ")) << output.err;
  // The leading line break requires the summary to start a line of its own after the finding,
  // which --quiet does not hide.
  EXPECT_NE(output.err.find("\nError: '" + config + "' cannot be used; Varnek ignores it\n"),
            std::string::npos)
      << output.err;
}

TEST_F(FormatsCommands, AFolderConfigurationOverItsLimitIsSaidToBeSo) {
  // 256 KB is 262,144 bytes, so this file is one byte too large. Spaces alone are not valid JSON
  // either, which is why the test also checks that the size is the reason given.
  const std::string config = folder.write(".varnek", std::string(262'145, ' '));
  EXPECT_EQ(run({"config", "validate", config}), 5);
  EXPECT_NE(output.err.find("the file is larger than 256 KB"), std::string::npos) << output.err;
  EXPECT_EQ(output.err.find("invalid data"), std::string::npos) << output.err;
}

TEST(DetectionCandidatesText, OneLinePerCandidate) {
  ContentDetection detection;
  // A rejected candidate prints its reasons joined by "; " and not its score of 0, while one that
  // was not rejected prints its score, here -5. Without candidates the text is empty.
  detection.candidates.push_back({kFormatJsonl, 0, true, {u"first", u"second"}, 0});
  detection.candidates.push_back({kFormatCsv, -5, false, {}, 0});
  EXPECT_EQ(detectionCandidatesText(detection), u"jsonl rejected: first; second\ncsv -5\n");
  EXPECT_EQ(detectionCandidatesText(ContentDetection{}), u"");
}

}  // namespace
}  // namespace qv
