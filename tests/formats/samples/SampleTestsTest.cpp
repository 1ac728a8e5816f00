/*
 * Tests how a draft format is judged against its own samples. testFormatSamples takes the draft,
 * the samples and a previewer callback, asks the callback what it found for a sample, and returns
 * a run whose results and one-line summary are checked here. The callback is where the tests
 * differ: three feed it prepared facts looked up by sample name, one makes any call to it a
 * failure, and the last builds the facts with the real profile checker and record matcher. The
 * small helpers build the drafts and facts, so that a test states just what differs from one
 * cleanly parsed record.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/record/RecordType.h"
#include "formats/samples/SampleTests.h"

namespace qv {
namespace {

// A fallback type is left without a match. The others get a whole-record pattern `x`, which the
// engine test replaces through `match->pattern`, so that test relies on its first type not being a
// fallback.
RecordTypeDefinition sampleRecordType(std::u16string id, bool fallback = false) {
  RecordTypeDefinition type;
  type.id = std::move(id);
  type.fallback = fallback;
  if (!fallback) type.match = PatternSource{std::u16string(kWholeRecordField), u"x", {}, {}};
  return type;
}

// Paths are assigned last, when the record types are in place. A test that adds fields to the
// draft afterwards has to renumber them, as the engine test does.
FormatDefinition draftWithTypes(std::vector<RecordTypeDefinition> types) {
  FormatDefinition d;
  d.id = u"billing";
  d.name = u"Billing";
  d.recordTypes = std::move(types);
  d.assignPaths();
  return d;
}

// What the preview found for each sample, by the sample's name.
SamplePreviewer previewFrom(std::map<std::u16string, SamplePreviewFacts> facts) {
  // The map moves into the closure, so the previewer can outlive the call that made it. `at`
  // throws for a name with no facts, so a misspelt sample name fails the test instead of being
  // judged on empty facts.
  return [facts = std::move(facts)](const FormatDefinition&, const FormatSample& sample) {
    return facts.at(sample.name);
  };
}

SamplePreviewFacts parsedAs(std::u16string type, bool fallback = false, std::uint64_t records = 1,
                            MatchOutcome outcome = MatchOutcome::Parsed) {
  SamplePreviewFacts facts;
  facts.recordType = std::move(type);
  facts.fallback = fallback;
  facts.recordCount = records;
  facts.outcome = outcome;
  return facts;
}

TEST(SampleTestsTest, EachSampleGetsItsVerdictAndReason) {
  const FormatDefinition draft =
      draftWithTypes({sampleRecordType(u"PAYMENT_FAILED"), sampleRecordType(u"RECORD")});
  // The members are name, text, file name, expected type and expected record count. An empty type
  // or a count of 0 expects nothing: `partial` gives neither and passes although its preview found
  // the type RECORD and one record.
  const std::vector<FormatSample> samples = {{u"typed", u"x", {}, u"PAYMENT_FAILED", 0},
                                             {u"wrong type", u"x", {}, u"PAYMENT_FAILED", 0},
                                             {u"counted", u"x", {}, {}, 2},
                                             {u"no match", u"x", {}, {}, 0},
                                             {u"partial", u"x", {}, {}, 0},
                                             {u"untyped", u"x", {}, u"RECORD", 0},
                                             {u"one record", u"x", {}, {}, 1}};
  const SampleTestRun run =
      testFormatSamples(draft, samples,
                        previewFrom({{u"typed", parsedAs(u"PAYMENT_FAILED")},
                                     {u"wrong type", parsedAs(u"RECORD")},
                                     {u"counted", parsedAs(u"RECORD", false, 5)},
                                     {u"no match", parsedAs(u"", false, 1, MatchOutcome::EnvelopeMissed)},
                                     {u"partial", parsedAs(u"RECORD", false, 1, MatchOutcome::Partial)},
                                     {u"untyped", parsedAs(u"")},
                                     {u"one record", parsedAs(u"RECORD", false, 3)}}));
  // The reason and the verdict are compared separately, since a sample can pass and still carry a
  // reason, as the partial one does.
  struct Expected {
    std::u16string reason;
    bool passed;
  };
  const std::vector<Expected> expected = {
      {u"", true},
      {u"expected PAYMENT_FAILED, got RECORD", false},
      {u"expected 2 records, got 5", false},
      {u"not of this format (the common pattern does not match)", false},
      {u"partial: missing or unconverted fields", true},
      {u"expected RECORD, got no type", false},
      {u"expected 1 record, got 3", false},
  };
  // Stops the test on a size mismatch, because the loop below indexes the results by the expected
  // list.
  ASSERT_EQ(run.results.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.results[i].name, samples[i].name);
    EXPECT_EQ(run.results[i].reason, expected[i].reason) << toUtf8(samples[i].name);
    EXPECT_EQ(run.results[i].passed(), expected[i].passed) << toUtf8(samples[i].name);
  }
  // The two classified correctly are `typed` and `partial`. A wrong record count costs a sample
  // this tally even when it has a type, as with `counted`. The one parse error is `no match`;
  // `untyped` fails its expectation but is not counted as one.
  EXPECT_EQ(summarizeSampleTests(run),
            u"7 samples \u00b7 7 detected \u00b7 2 classified correctly \u00b7 0 fallback \u00b7 1 parse "
            u"error \u00b7 1 partial");
}

TEST(SampleTestsTest, AFallbackCountsAsWrongOnlyAmongSeveralTypes) {
  std::vector<FormatSample> samples;
  std::map<std::u16string, SamplePreviewFacts> facts;
  for (int i = 0; i < 10; ++i) {
    const std::u16string name = utf8ToUtf16("s" + std::to_string(i));
    samples.push_back({name, u"x", {}, {}, 0});
    // s0 to s8 are parsed as the ordinary type `a`, and s9 alone lands on the fallback. None of
    // them states an expected type, so the 9 correct ones below come from the fallback rule and
    // not from a failed expectation.
    facts[name] = i == 9 ? parsedAs(u"other", true) : parsedAs(u"a");
  }
  const auto several =
      draftWithTypes({sampleRecordType(u"a"), sampleRecordType(u"b"), sampleRecordType(u"other", true)});
  const SampleTestRun run = testFormatSamples(several, samples, previewFrom(facts));
  EXPECT_EQ(
      summarizeSampleTests(run),
      u"10 samples \u00b7 10 detected \u00b7 9 classified correctly \u00b7 1 fallback \u00b7 0 parse errors");

  // The same s9, cut out with subspan(9), is now correct: where the fallback is the draft's one
  // type, landing on it is no sign of a missed type.
  const auto single = draftWithTypes({sampleRecordType(u"other", true)});
  EXPECT_EQ(testFormatSamples(single, std::span(samples).subspan(9), previewFrom(facts)).classifiedCorrectly,
            1u);
}

TEST(SampleTestsTest, ADraftWithErrorsFailsEverySampleWithoutAPreview) {
  FormatDefinition draft = draftWithTypes({sampleRecordType(u"a")});
  draft.framing.kind = FramingKind::Multiline;  // no record start: an error
  const std::vector<FormatSample> samples = {{u"one", u"x", {}, {}, 0}};
  const SampleTestRun run =
      testFormatSamples(draft, samples, [](const FormatDefinition&, const FormatSample&) {
        // Being called at all is the failure. The empty facts are returned just to satisfy the
        // callback's signature.
        ADD_FAILURE() << "a draft with errors is not previewed";
        return SamplePreviewFacts{};
      });
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_EQ(run.results[0].reason, u"the definition has errors");
  // With no preview the sample is neither detected nor classified, yet it still counts as a parse
  // error, so the summary does not look clean.
  EXPECT_EQ(
      summarizeSampleTests(run),
      u"1 sample \u00b7 0 detected \u00b7 0 classified correctly \u00b7 0 fallback \u00b7 1 parse error");
}

TEST(SampleTestsTest, DetectionFollowsTheDraftsRules) {
  struct Case {
    std::vector<std::u16string> extensions;
    std::u16string content;
    std::u16string fileName;
    bool nameMatched;
    bool contentMatched;
    bool detected;
  };
  // The two match flags are given, not worked out from the rules, so a row tests how they are
  // combined. The rows follow one rule: extensions must match when the sample has a file name, and
  // a content pattern must match when there is one. A missing file name waives the name test but
  // not the content test.
  const Case kCases[] = {
      {{}, u"", u"", false, false, true},                // no rules: always detected
      {{u".log"}, u"", u"a.log", true, false, true},     // strong by name
      {{u".log"}, u"^x", u"a.log", true, false, false},  // name without content
      {{u".log"}, u"^x", u"a.log", true, true, true},    // strong by name and content
      {{}, u"^x", u"a.txt", false, true, true},          // weak: content only
      {{u".log"}, u"^x", u"a.txt", false, true, false},  // names the files, this one is not named
      {{u".log"}, u"", u"", false, false, true},         // no file name and no content test
      {{u".log"}, u"^x", u"", false, false, false},      // no file name, content fails
  };
  for (const auto& c : kCases) {
    // A new draft for each row keeps one row's rules from reaching the next.
    FormatDefinition draft = draftWithTypes({sampleRecordType(u"a")});
    draft.fileMatch.extensions = c.extensions;
    draft.fileMatch.content = c.content;
    SamplePreviewFacts facts = parsedAs(u"a");
    facts.nameMatched = c.nameMatched;
    facts.contentMatched = c.contentMatched;
    const std::vector<FormatSample> samples = {{u"s", u"x", c.fileName, {}, 0}};
    const SampleTestRun run = testFormatSamples(draft, samples, previewFrom({{u"s", facts}}));
    EXPECT_EQ(run.results[0].detected, c.detected) << toUtf8(c.fileName) << " " << toUtf8(c.content);
  }
}

// Test All over a real profile, each sample framed line by line and matched by the record engine.
TEST(SampleTestsTest, TestAllRunsEverySampleThroughTheEngine) {
  FormatDefinition draft = draftWithTypes({sampleRecordType(u"PAY"), sampleRecordType(u"RECORD", true)});
  // Replaces the helper's `x`, so records with PAY get the first type and other records that fit
  // the envelope fall to RECORD.
  draft.recordTypes[0].match->pattern = u"PAY";
  // The envelope is the common pattern that a record must fit before its type matters. `lower case
  // only` has no leading capitals and so misses it.
  draft.envelope = u"^(?<level>[A-Z]+) (?<msg>.*)$";
  draft.fields = {
      FieldDefinition{
          u"level", u"level", -1, FieldType::Text, SemanticRole::Severity, {}, false, {}, false, {}},
      FieldDefinition{u"msg", u"msg", -1, FieldType::Text, SemanticRole::Message, {}, false, {}, false, {}}};
  draft.renumberPaths();
  const SamplePreviewer engine = [](const FormatDefinition& definition, const FormatSample& sample) {
    auto compiled = checkFormatProfile(definition);
    std::vector<std::u16string_view> lines;
    // Splits at line feeds. `WARN PAY 1\nWARN PAY 2` gives end 10 and then start 11; the second
    // search finds nothing, and substr clamps the huge count to the rest of the text. The line is
    // pushed before the exit test, so even an empty text gives one line and `lines[0]` exists.
    for (std::size_t start = 0;;) {
      std::size_t end = sample.text.find(u'\n', start);
      lines.push_back(std::u16string_view(sample.text).substr(start, end - start));
      if (end == std::u16string::npos) break;
      start = end + 1;
    }
    // The first line stands for the sample. The others add to the record count but are not
    // matched.
    RecordMatch match = matchRecordType(*compiled, lines[0], RecordMatchOptions{});
    SamplePreviewFacts facts;
    facts.outcome = match.status;
    facts.recordCount = lines.size();
    // The matched type is an optional index into the definition's types. Without one the id stays
    // empty, which is how a sample with no type is reported.
    if (match.recordType) {
      facts.recordType = definition.recordTypes[*match.recordType].id;
      facts.fallback = match.recordType == compiled->fallbackType;
    }
    return facts;
  };
  const std::vector<FormatSample> samples = {{u"payment", u"INFO PAY 12", {}, u"PAY", 0},
                                             {u"plain", u"INFO started", {}, u"RECORD", 0},
                                             {u"two lines", u"WARN PAY 1\nWARN PAY 2", {}, u"PAY", 2},
                                             {u"garbage", u"lower case only", {}, {}, 0}};
  const SampleTestRun run = testFormatSamples(draft, samples, engine);
  ASSERT_EQ(run.results.size(), 4u);
  EXPECT_TRUE(run.results[0].passed());
  EXPECT_TRUE(run.results[1].fallback);
  EXPECT_TRUE(run.results[2].passed());
  EXPECT_EQ(run.results[3].reason, u"not of this format (the common pattern does not match)");
  // `plain` lands on the fallback among two types and is still correct, because RECORD is the type
  // it expects. The earlier fallback had no expected type and counted as wrong.
  EXPECT_EQ(
      summarizeSampleTests(run),
      u"4 samples \u00b7 4 detected \u00b7 3 classified correctly \u00b7 1 fallback \u00b7 1 parse error");
}

}  // namespace
}  // namespace qv
