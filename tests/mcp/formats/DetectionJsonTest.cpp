/*
 * Checks the JSON that describes how a file's format was found: the detector's candidates, the
 * profiles that claim the file, and the final resolution with its steps and issues. The writers
 * add members to an object that is already open, so the helpers and tests open and close one
 * around the calls. The output is compared as text, which makes member order and left-out members
 * part of what is pinned. The functions that turn enum values and numbers into JSON words are
 * tested apart.
 */
#include "mcp/formats/DetectionJson.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::string detectionText(const ContentDetection& detection) {
  mcp::JsonOut out;
  out.beginObject();
  writeDetectionJson(out, detection);
  out.endObject();
  return out.text;
}

TEST(DetectionJsonTest, NothingDetected) {
  // Left at its default kind, the detection reports the built-in text format with confidence 0,
  // and the candidate list is written even when empty.
  ContentDetection nothing;
  nothing.sampledLines = 12;
  EXPECT_EQ(detectionText(nothing),
            R"({"detection":{"formatId":"builtin:text","confidence":0,"level":"none","sampledLines":12,)"
            R"("candidates":[]}})");
}

TEST(DetectionJsonTest, CandidatesCarryTheirColumnsAndCutEvidence) {
  ContentDetection detection;
  detection.kind = kFormatCsv;
  detection.score = 90;
  DetectionCandidate csv{kFormatCsv, 90, false, {u"5 of 5 lines split into 4 columns"}, 4};
  // Zero columns leaves out both delimiter and columns; the text expected for this candidate goes
  // from rejected straight to evidence.
  DetectionCandidate bare{kFormatTsv, 20, true, {}, 0};
  // 400 bytes of UTF-8: a 1-byte letter and 133 three-byte euro signs; 300 bytes hold the letter and 99.
  std::u16string euros = u"a" + std::u16string(133, u'\u20ac');
  DetectionCandidate log{kFormatAppLog, 60, false, {euros}, 0};
  detection.candidates = {csv, bare, log};
  const std::string text = detectionText(detection);
  // The letter and 99 signs take 298 bytes. Another sign would end at byte 301, so it is dropped
  // whole and no character is split.
  const std::string expectedEvidence = "\"evidence\":[\"a" + toUtf8(std::u16string(99, u'\u20ac')) + "\"]";
  // The raw literals use the delimiter x because the bracket in CSV (comma) is followed by a
  // quote, which would end a plain raw string.
  EXPECT_NE(
      text.find(
          R"x({"formatId":"builtin:csv","name":"CSV (comma)","confidence":90,"level":"high",)x"
          R"x("rejected":false,"delimiter":",","columns":4,"evidence":["5 of 5 lines split into 4 columns"]})x"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("confidence":20,"level":"low","rejected":true,"evidence":[]})"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("level":"medium","rejected":false,)" + expectedEvidence), std::string::npos) << text;
}

TEST(DetectionJsonTest, ListsAreBounded) {
  ContentDetection detection;
  DetectionCandidate candidate{kFormatAppLog, 10, true, std::vector<std::u16string>(9, u"why"), 0};
  detection.candidates.assign(30, candidate);
  const std::string text = detectionText(detection);
  std::size_t candidates = 0;
  for (std::size_t at = text.find("\"formatId\""); at != std::string::npos;
       at = text.find("\"formatId\"", at + 1))
    ++candidates;
  // The detection writes a formatId of its own ahead of the list, hence the extra one.
  EXPECT_EQ(candidates, 1u + kDetectionCandidatesWritten);
  // Nine reasons go in and six are written; the closing bracket in the searched text proves that
  // no seventh follows.
  EXPECT_NE(text.find(R"("evidence":["why","why","why","why","why","why"]})"), std::string::npos);
}

TEST(DetectionJsonTest, Keys) {
  // Covers both sides of each threshold: high starts at 85, medium at 60 and low at 1; 0 and below
  // give none.
  const std::pair<int, std::u16string_view> levels[] = {{100, u"high"},  {85, u"high"}, {84, u"medium"},
                                                        {60, u"medium"}, {59, u"low"},  {1, u"low"},
                                                        {0, u"none"},    {-5, u"none"}};
  for (const auto& [confidence, key] : levels) EXPECT_EQ(confidenceLevelKey(confidence), key) << confidence;
  EXPECT_EQ(formatKindKey(4), u"keyValue");
  EXPECT_EQ(formatKindKey(7), u"multiline");
  EXPECT_EQ(formatKindKey(8), u"text");
  EXPECT_EQ(formatKindKey(-1), u"text");
  EXPECT_EQ(escapeStyleName(EscapeMode::Backslash), u"backslash");
  // Writing an unknown value falls back to a default word, whereas parsing a word it does not
  // know, here one with a capital letter, gives nullopt.
  EXPECT_EQ(escapeStyleName(static_cast<EscapeMode>(9)), u"doubled");
  EXPECT_EQ(parseEscapeStyle(u"none"), EscapeMode::None);
  EXPECT_EQ(parseEscapeStyle(u"Doubled"), std::nullopt);
  EXPECT_EQ(headerModeName(HeaderMode::FirstLine), u"firstLine");
  EXPECT_EQ(headerModeName(static_cast<HeaderMode>(7)), u"none");
  EXPECT_EQ(matchOutcomeKey(MatchOutcome::EnvelopeMissed), u"noMatch");
  EXPECT_EQ(matchOutcomeKey(MatchOutcome::Partial), u"partial");
  EXPECT_EQ(matchOutcomeKey(MatchOutcome::Parsed), u"match");
  EXPECT_EQ(matchOutcomeKey(MatchOutcome::Unusable), u"invalid");
}

TEST(DetectionJsonTest, DelimitedSettings) {
  mcp::JsonOut out;
  out.beginObject();
  // A quote of 0 is written as an empty string. In the raw literal below, \t stays two characters,
  // which is the JSON escape for the tab.
  writeDelimitedDescription(out, DelimiterSpec{u'\t', 0, EscapeMode::None, HeaderMode::Auto});
  out.endObject();
  EXPECT_EQ(
      out.text,
      R"({"delimited":{"delimiter":"\t","delimiterName":"tab","quote":"","escape":"none","header":"auto"}})");
}

std::shared_ptr<const CompiledFormat> profile(std::u16string id, std::vector<std::u16string> extensions,
                                              std::u16string content) {
  FormatDefinition d;
  d.id = id;
  d.name = u"Profile " + id;
  d.fileMatch.extensions = std::move(extensions);
  d.fileMatch.content = std::move(content);
  d.renumberPaths();
  // The definition is moved away here, so every setting has to be in place before this call.
  return checkFormatProfile(std::move(d));
}

TEST(DetectionJsonTest, ProfilesThatClaimTheFile) {
  // by.name matches on the extension and has no pattern, so no line is tested. The date pattern
  // fits both sample lines; that counts as weak for the profile without extensions and as none for
  // the one that names txt. The last profile matches in neither way and is not written.
  const std::vector<std::shared_ptr<const CompiledFormat>> profiles = {
      profile(u"by.name", {u"log"}, u""),
      profile(u"by.content", {}, u"^\\d{4}-"),
      profile(u"names.other", {u"txt"}, u"^\\d{4}-"),  // content alone, while it names files
      profile(u"neither", {u"txt"}, u"^nothing"),
  };
  mcp::JsonOut out;
  out.beginObject();
  writeDetectionProfilesJson(out, profiles, u"/var/log/app.log", u"2024-03-01 a\n2024-03-01 b\n");
  // An empty list still writes its member. The name then appears twice in one object, which does
  // no harm here because the text is compared and not parsed.
  writeDetectionProfilesJson(out, {}, u"/var/log/app.log", u"x\n");
  out.endObject();
  EXPECT_EQ(
      out.text,
      R"({"profiles":[)"
      R"({"formatId":"custom:by.name","name":"Profile by.name","nameMatched":true,"contentMatched":false,)"
      R"("linesTested":0,"linesMatched":0,"strength":"strong"},)"
      R"({"formatId":"custom:by.content","name":"Profile by.content","nameMatched":false,)"
      R"("contentMatched":true,"linesTested":2,"linesMatched":2,"strength":"weak"},)"
      R"({"formatId":"custom:names.other","name":"Profile names.other","nameMatched":false,)"
      R"("contentMatched":true,"linesTested":2,"linesMatched":2,"strength":"none"}],)"
      R"("profiles":[]})");
}

std::string resolutionText(const DetectedFormat& resolved) {
  mcp::JsonOut out;
  out.beginObject();
  writeFormatResolutionJson(out, resolved);
  out.endObject();
  return out.text;
}

// A folder rule decides against the detector; an unreadable configuration higher up was ignored.
TEST(DetectionJsonTest, TheResolutionNamesItsSourceRuleStepsAndIssues) {
  DetectedFormat resolved;
  // The rule picks JSON Lines while the detector finds CSV. The CSV choice is written as
  // automatic, and the mismatch sets both conflict and detectorDisagrees.
  resolved.setChoice(FormatReference{kFormatJsonl, {}}, nullptr, FormatSource::FolderRule);
  resolved.configPath = u"/logs/.varnek";
  resolved.rulePattern = u"api/*.log";
  resolved.contentFormat = FormatReference{kFormatCsv, {}};
  resolved.contentSource = FormatSource::Detected;
  resolved.detection.kind = kFormatCsv;
  resolved.detection.score = 95;
  // The Information state is written as an empty text; the other two get a word.
  resolved.steps = {{u"View As (this session)", u"none (Auto)", CandidateState::Information},
                    {u"/logs/.varnek", u"api/*.log -> JSON Lines", CandidateState::Used},
                    {u"/.varnek", u"ignored - cannot be read", CandidateState::Ignored}};
  // In the issue list the ignored configuration has error true and the warning has error false;
  // the paths given here are not written there.
  resolved.problems = {{kResolutionIgnored, false, u"/.varnek", u"cannot be read: denied"},
                       {kResolutionWarning, true, u"/logs/.varnek", u"a warning"}};
  EXPECT_EQ(
      resolutionText(resolved),
      R"j({"resolution":{"formatId":"builtin:jsonl","by":"folder-rule","byName":"Folder rule",)j"
      R"j("configFile":"/logs/.varnek","rule":"api/*.log",)j"
      R"j("automatic":{"formatId":"builtin:csv","by":"detected"},"conflict":true,"detectorDisagrees":true,)j"
      R"j("chain":[{"origin":"View As (this session)","detail":"none (Auto)","state":""},)j"
      R"j({"origin":"/logs/.varnek","detail":"api/*.log -> JSON Lines","state":"used"},)j"
      R"j({"origin":"/.varnek","detail":"ignored - cannot be read","state":"ignored"}],)j"
      R"j("issues":[{"error":true,"message":"cannot be read: denied"},)j"
      R"j({"error":false,"message":"a warning"}]}})j");

  // Automatic choice by detection: no configuration file, no rule.
  DetectedFormat detected;
  detected.setChoice(FormatReference{kFormatCsv, {}}, nullptr, FormatSource::Detected);
  detected.contentFormat = detected.format;
  detected.contentSource = FormatSource::Detected;
  const std::string text = resolutionText(detected);
  // Without a configuration path or rule pattern both members are left out altogether, not written
  // empty.
  EXPECT_EQ(text.find("configFile"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"rule\""), std::string::npos) << text;
  EXPECT_NE(text.find(R"("by":"detected","byName":"Auto-detected")"), std::string::npos) << text;
}

}  // namespace
}  // namespace qv
