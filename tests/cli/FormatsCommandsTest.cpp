#include "cli/commands/FormatsCommands.h"

#include <gtest/gtest.h>

#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

using FormatsCommands = test::CommandFixture;

TEST_F(FormatsCommands, ListsTheBuiltInFormats) {
  EXPECT_EQ(run({"formats", "list", "--output", "csv"}), 0);
  EXPECT_TRUE(output.out.starts_with("key,name,category,family,status,capabilities,extensions\n"));
  EXPECT_EQ(std::count(output.out.begin(), output.out.end(), '\n'), 40);
  EXPECT_EQ(run({"formats", "list"}), 0);
  EXPECT_TRUE(output.out.starts_with("KEY ")) << output.out;
}

TEST_F(FormatsCommands, DetectsAFileOrReportsWhyItCannot) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "{\"level\":\"info\",\"n\":" + std::to_string(i) + "}\n";
  folder.write("app.log", lines);
  EXPECT_EQ(run({"formats", "detect", folder.path("app.log"), "--output", "json"}), 0);
  EXPECT_NE(output.out.find("\"format\":\"builtin:jsonl\""), std::string::npos) << output.out;
  EXPECT_NE(output.out.find("\"lineEndings\":\"LF\""), std::string::npos) << output.out;

  EXPECT_EQ(run({"formats", "detect", folder.path("none.log")}), 3);
  EXPECT_TRUE(output.err.starts_with("Error: cannot open '" + folder.path("none.log") + "': ")) << output.err;

  EXPECT_EQ(run({"formats", "resolve", folder.path("app.log")}), 9);
}

TEST(DetectionCandidatesText, OneLinePerCandidate) {
  ContentDetection detection;
  detection.candidates.push_back({kFormatJsonl, 0, true, {u"first", u"second"}, 0});
  detection.candidates.push_back({kFormatCsv, -5, false, {}, 0});
  EXPECT_EQ(detectionCandidatesText(detection), u"jsonl rejected: first; second\ncsv -5\n");
  EXPECT_EQ(detectionCandidatesText(ContentDetection{}), u"");
}

}  // namespace
}  // namespace qv
