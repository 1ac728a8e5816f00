/*
 * Tests the JSON form of a sample list in both directions. Reading is lenient about single entries
 * and members but strict about the file's shape and size, while writing applies the limits on
 * count and text length. The writer's output is read back to show what survives, and a definition
 * exported with samples must satisfy both the profile reader and the samples reader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/ProfileReader.h"
#include "formats/samples/SamplesFile.h"

namespace qv {
namespace {

TEST(SamplesFileTest, ReadsSamplesAndDropsWhatIsNotASample) {
  auto read = readSamplesFile(
      "\xEF\xBB\xBF"
      R"({"samples": [{"name": "one", "text": "a", "fileName": "x.log", "expectedType": "PAY", "expectedRecords": 3},)"
      R"( 7, {"name": "two", "text": 5, "expectedRecords": 0.5}, {"expectedRecords": 2.9}, {"expectedRecords": 100001}]})");
  ASSERT_TRUE(read);
  // The bare 7 is dropped, but an object is kept even when it has no usable member. A text of the
  // wrong type reads as empty. Counts lose their fraction (0.5 gives 0, 2.9 gives 2), and 100001
  // is out of range and gives 0.
  const std::vector<FormatSample> expected = {{u"one", u"a", u"x.log", u"PAY", 3},
                                              {u"two", u"", u"", u"", 0},
                                              {u"", u"", u"", u"", 2},
                                              {u"", u"", u"", u"", 0}};
  EXPECT_EQ(*read, expected);

  EXPECT_TRUE(readSamplesFile(R"({"id": "billing"})")->empty());  // a definition without samples
}

TEST(SamplesFileTest, FilesThatAreNoSamplesFileAreErrorsNotEmptyLists) {
  // In turn: samples that are no array, a root that is no object, JSON that is cut off, and no
  // input.
  for (std::string_view text : {R"({"samples": {}})", R"([])", R"({"samples": [)", ""}) {
    auto read = readSamplesFile(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().kind, ErrorKind::InvalidData) << text;
  }
  // One byte over 16 MiB. Blanks are not valid JSON either, so LimitExceeded shows that the size
  // is what gets reported.
  auto big = readSamplesFile(std::string(16'777'217, ' '));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().kind, ErrorKind::LimitExceeded);
}

TEST(SamplesFileTest, WritesAtMost200SamplesAndTheTextCutToTheLimit) {
  std::vector<FormatSample> samples(250);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i].name = utf8ToUtf16(std::to_string(i));
  // The emoji takes two UTF-16 units, of which just the first would fit. The writer drops the pair
  // whole rather than leave half of it, so the text reads back one unit short of the limit.
  samples[0].text =
      std::u16string(kMaxSampleTextLength - 1, u'a') + u"\U0001F600";  // a pair across the limit
  samples[1] = {u"full", u"t", u"f.log", u"T", 4};
  const std::string text = writeSamplesFile(samples);
  EXPECT_TRUE(text.starts_with("{\n  \"samples\": [\n    {\n      \"name\": \"0\",\n"));
  EXPECT_TRUE(text.ends_with("}\n"));
  auto read = readSamplesFile(text);
  ASSERT_TRUE(read);
  // The first 200 of the 250 are kept, so the last one read is named 199.
  ASSERT_EQ(read->size(), 200u);
  EXPECT_EQ((*read)[0].text, std::u16string(kMaxSampleTextLength - 1, u'a'));
  EXPECT_EQ((*read)[1], samples[1]);
  EXPECT_EQ((*read)[199].name, u"199");
}

TEST(SamplesFileTest, ADefinitionExportedWithSamplesReadsAsBoth) {
  FormatDefinition d;
  d.id = u"billing";
  d.name = u"Billing";
  const std::vector<FormatSample> samples = {{u"one", u"x", {}, {}, 0}};
  const std::string text = definitionWithSamplesJson(d, samples);
  ProfileReadResult profile = readFormatProfile(text);
  ASSERT_TRUE(profile.definition);
  EXPECT_TRUE(profile.diagnostics.empty());
  EXPECT_EQ(*profile.definition, d);
  EXPECT_EQ(*readSamplesFile(text), samples);
  EXPECT_NE(text.find("\"priority\": 0,\n  \"framing\""), std::string::npos);
  // Samples come last in the file, and members that are empty or 0 are left out: the sample is
  // written with its name and text alone.
  EXPECT_TRUE(text.ends_with(
      "  \"samples\": [\n    {\n      \"name\": \"one\",\n      \"text\": \"x\"\n    }\n  ]\n}\n"));
}

}  // namespace
}  // namespace qv
