/*
 * Checks how rows are grouped, summed and sorted into time buckets, and how limits and missing
 * values are counted. Most tests build an aggregation from a JSON request, add rows one at a time
 * and then read a single result; the regex limit test builds the compiled extractions itself. Rows
 * that cannot take part in a group, a number or a bucket must show up in a counter of their own,
 * so much of the checking is that no row disappears silently.
 */
#include "search/analysis/Aggregation.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/record/ParsedRecord.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "support/protocol/ParsedJson.h"
#include "support/records/RecordTestSupport.h"
#include "support/search/AnalysisJson.h"

namespace qv {
namespace {

// Rows of "name=value" pairs, added in order with row numbers from 0.
struct PairRows {
  std::vector<std::u16string> texts;
  // Each row is handed over both as a parsed record and as its raw text. The record is destroyed
  // before the result is read, so a result has to hold its own key values.
  void addTo(Aggregation& aggregation, std::optional<std::int64_t> time = std::nullopt) {
    for (const std::u16string& text : texts) {
      ParsedRecord record;
      test::addPairs(record, text);
      aggregation.add(&record, text, time, row++);
    }
  }
  // Keeps counting over several addTo calls. Tests that feed the same rows to another aggregation
  // set it back to 0 first, so that first-row numbers start afresh.
  std::uint64_t row = 0;
};

std::vector<std::vector<std::u16string>> keysOf(const AnalysisResult& result) {
  std::vector<std::vector<std::u16string>> keys;
  for (const AnalysisGroup& group : result.groups) keys.push_back(group.keyValues);
  return keys;
}

TEST(AggregationTest, RowsOnlyAreCountedWithoutKeysNumberOrBucket) {
  Aggregation aggregation = test::aggregationFromJson(u"{}");
  EXPECT_FALSE(aggregation.needsFields());
  // The return value tells whether the row opened a new group, and without keys none can. A null
  // record is enough here because needsFields() is false.
  for (std::uint64_t i = 0; i < 5; ++i) EXPECT_FALSE(aggregation.add(nullptr, u"line", 42, i));
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.rowsSeen, 5u);
  EXPECT_EQ(result.groupCount, 0u);
  EXPECT_TRUE(result.groups.empty());
  EXPECT_TRUE(result.buckets.empty());
  EXPECT_EQ(result.rowsWithoutTime, 0u);
}

TEST(AggregationTest, GroupsByTwoFieldsAndCountsRowsMissingAKey) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":["user","status"],"bucket":"1s"})");
  // Rows 0 and 2 form ann/200, rows 1 and 4 bob/500, and row 5 bob/200. The first two groups tie
  // at two rows, so the one seen first leads.
  PairRows rows{{u"user=ann status=200", u"user=bob status=500", u"user=ann status=200", u"user=ann",
                 u"user=bob status=500", u"user=bob status=200", u"status=404"}};
  rows.addTo(aggregation, 5);
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.rowsSeen, 7u);
  EXPECT_EQ(result.groupCount, 3u);
  EXPECT_EQ(keysOf(result),
            (std::vector<std::vector<std::u16string>>{{u"ann", u"200"}, {u"bob", u"500"}, {u"bob", u"200"}}));
  EXPECT_EQ(result.groups[0].count, 2u);
  EXPECT_EQ(result.groups[0].firstRow, 0u);
  EXPECT_EQ(result.groups[2].firstRow, 5u);
  // "user=ann" lacks the second key, "status=404" the first: each counts once, for its own key.
  EXPECT_EQ(result.rowsMissingKey, 2u);
  EXPECT_EQ(result.rowsMissingEachKey, (std::vector<std::uint64_t>{1, 1}));
  // Rows without a group still count in the histogram.
  ASSERT_EQ(result.buckets.size(), 1u);
  EXPECT_EQ(result.buckets[0].count, 7u);
}

TEST(AggregationTest, KeyValuesAreTakenAsReadUnlessTheMappingNormalizes) {
  Aggregation plain = test::aggregationFromJson(uR"({"groupBy":["code"]})");
  // Three spellings of one number: as plain text they make three groups, and after the number step
  // they make one.
  PairRows rows{{u"code=007", u"code=7", u"code=7.0"}};
  rows.addTo(plain);
  EXPECT_EQ(plain.result().groupCount, 3u);

  Aggregation normalized =
      test::aggregationFromJson(uR"({"groupBy":[{"field":"code","normalize":[{"op":"number"}]}]})");
  rows.row = 0;
  rows.addTo(normalized);
  const AnalysisResult result = normalized.result();
  ASSERT_EQ(result.groupCount, 1u);
  EXPECT_EQ(result.groups[0].count, 3u);
}

TEST(AggregationTest, KeyTextsOfSeveralValuesNeverRunTogether) {
  // "a:b" + "c" and "a" + "b:c" must stay two groups.
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":["x","y"]})");
  // Joined with a bare colon, both rows would give the same text a:b:c and be merged.
  PairRows rows{{u"x=a:b y=c", u"x=a y=b:c"}};
  rows.addTo(aggregation);
  EXPECT_EQ(aggregation.result().groupCount, 2u);
}

TEST(AggregationTest, LongValuesAreCutTo512AndMarked) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":["v"]})");
  // The values have 600 and 515 characters and differ only after the 512th, so the cut makes them
  // one group.
  const std::u16string longA = u"v=" + std::u16string(600, u'a');
  const std::u16string longB = u"v=" + std::u16string(512, u'a') + u"zzz";
  PairRows rows{{longA, longB}};
  rows.addTo(aggregation);
  const AnalysisResult result = aggregation.result();
  ASSERT_EQ(result.groupCount, 1u);  // equal in their first 512 characters
  EXPECT_EQ(result.groups[0].keyValues[0].size(), 512u);
  EXPECT_TRUE(result.groups[0].truncated);
  EXPECT_EQ(result.groups[0].count, 2u);
}

TEST(AggregationTest, NumbersAreSummedOverallPerGroupAndPerBucket) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":["user"],"number":"ms","bucket":"1m"})");
  constexpr std::int64_t kMinute = 600'000'000;
  // The numbers read are 10, 30, 5 and 25, which gives a sum of 70 and an average of 17.5. "slow"
  // counts as not a number, and the row without ms counts as missing.
  const std::vector<std::pair<std::u16string, std::int64_t>> rows = {
      {u"user=ann ms=10", 0},         {u"user=ann ms=30", kMinute - 1}, {u"user=bob ms=5", kMinute},
      {u"user=bob ms=slow", kMinute}, {u"user=bob", kMinute + 7},       {u"user=ann ms=+2.5e1", 3 * kMinute},
  };
  std::uint64_t row = 0;
  for (const auto& [text, time] : rows) {
    ParsedRecord record;
    test::addPairs(record, text);
    aggregation.add(&record, text, time, row++);
  }
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.number.count, 4u);
  EXPECT_EQ(result.number.notNumber, 1u);
  EXPECT_EQ(result.number.missing, 1u);
  EXPECT_DOUBLE_EQ(result.number.sum, 70);
  EXPECT_DOUBLE_EQ(result.number.min, 5);
  EXPECT_DOUBLE_EQ(result.number.max, 30);
  EXPECT_DOUBLE_EQ(*result.number.average(), 17.5);

  ASSERT_EQ(result.groups.size(), 2u);
  const AnalysisGroup& ann = result.groups[0];
  EXPECT_EQ(ann.count, 3u);
  EXPECT_EQ(ann.number.count, 3u);
  EXPECT_DOUBLE_EQ(*ann.number.average(), 65.0 / 3);
  const AnalysisGroup& bob = result.groups[1];
  EXPECT_EQ(bob.count, 3u);
  EXPECT_EQ(bob.number.count, 1u);
  EXPECT_EQ(bob.number.missing, 2u);  // "slow" and no value both leave the group without a number

  // The row at kMinute - 1 still belongs to the first bucket, whose sum is 10 + 30 = 40. Minute 2
  // has no rows and gets no bucket, so the third entry starts at minute 3.
  ASSERT_EQ(result.buckets.size(), 3u);
  EXPECT_EQ(result.buckets[0].start, 0);
  EXPECT_EQ(result.buckets[0].count, 2u);
  EXPECT_DOUBLE_EQ(result.buckets[0].number.sum, 40);
  EXPECT_EQ(result.buckets[1].start, kMinute);
  EXPECT_EQ(result.buckets[1].count, 3u);
  EXPECT_EQ(result.buckets[1].number.count, 1u);
  EXPECT_EQ(result.buckets[2].start, 3 * kMinute);

  Aggregation empty = test::aggregationFromJson(uR"({"number":"ms"})");
  // With no numbers there is no average, rather than a division by zero.
  EXPECT_FALSE(empty.result().number.average());
}

TEST(AggregationTest, BucketsRoundDownTowardsMinusInfinityAndComeSortedByStart) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"bucket":"1s"})");
  constexpr std::int64_t kSecond = 10'000'000;
  // Rounding goes down, not towards zero: -1 belongs to the bucket starting at -1 s, together with
  // -1 s itself, while one tick earlier already falls into the bucket at -2 s.
  const std::int64_t times[] = {5 * kSecond + 3, -1, -kSecond,
                                -kSecond - 1,    0,  std::numeric_limits<std::int64_t>::min()};
  std::uint64_t row = 0;
  for (std::int64_t time : times) aggregation.add(nullptr, {}, time, row++);
  aggregation.add(nullptr, {}, std::nullopt, row++);
  const AnalysisResult result = aggregation.result();
  std::vector<std::pair<std::int64_t, std::uint64_t>> buckets;
  for (const HistogramBucket& b : result.buckets) buckets.emplace_back(b.start, b.count);
  // The smallest tick count has no multiple of the width at or below it: it has no bucket.
  EXPECT_EQ(buckets, (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                         {-2 * kSecond, 1}, {-kSecond, 2}, {0, 1}, {5 * kSecond, 1}}));
  // Both the row without a time and the one whose time has no bucket are counted here.
  EXPECT_EQ(result.rowsWithoutTime, 2u);
}

TEST(AggregationTest, TopGroupsRankByTheOrderThenCountThenFirstAppearance) {
  struct Case {
    std::u16string_view order;
    std::vector<std::u16string> expected;
  };
  // a: 1, 9 | b: 4 | c: -3, 2 | d: no number, twice | e: 4 | f: 3, 3
  PairRows rows{{u"k=a n=1", u"k=b n=4", u"k=c n=-3", u"k=d", u"k=a n=9", u"k=e n=4", u"k=c n=2", u"k=d",
                 u"k=f n=3", u"k=f n=3"}};
  // Sums are a 10, f 6, b and e 4, c -1; averages are a 5, b and e 4, f 3, c -0.5. Only "min"
  // ranks upwards. Group d has no number and comes last in every order based on one, although it
  // has more rows than b or e.
  const Case cases[] = {
      {u"count", {u"a", u"c", u"d", u"f", u"b", u"e"}},  // equal counts keep the order of first appearance
      {u"sum", {u"a", u"f", u"b", u"e", u"c", u"d"}},    // f (6) before b and e (4), b before e
      {u"max", {u"a", u"b", u"e", u"f", u"c", u"d"}},
      {u"min", {u"c", u"a", u"f", u"b", u"e", u"d"}},  // the smallest minimum first, d last
      {u"avg", {u"a", u"b", u"e", u"f", u"c", u"d"}},
  };
  for (const Case& c : cases) {
    Aggregation aggregation = test::aggregationFromJson(
        u"{\"groupBy\":[\"k\"],\"number\":\"n\",\"order\":\"" + std::u16string(c.order) + u"\"}");
    rows.row = 0;
    rows.addTo(aggregation);
    std::vector<std::u16string> ranked;
    for (const AnalysisGroup& group : aggregation.result().groups) ranked.push_back(group.keyValues[0]);
    EXPECT_EQ(ranked, c.expected) << toUtf8(c.order);
  }
}

TEST(AggregationTest, TopListsTheFirstGroupsAndCountsTheRowsOfTheOthers) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":["k"],"top":2})");
  // b has three rows and c two, so they fill the top. The single rows of a and d are the two left
  // outside, while groupCount still covers all four.
  PairRows rows{{u"k=a", u"k=b", u"k=b", u"k=c", u"k=b", u"k=c", u"k=d"}};
  rows.addTo(aggregation);
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.groupCount, 4u);
  EXPECT_EQ(keysOf(result), (std::vector<std::vector<std::u16string>>{{u"b"}, {u"c"}}));
  EXPECT_EQ(result.rowsOutsideTop, 2u);
}

TEST(AggregationTest, TheGroupLimitCountsTheRowsOfNewKeysItLeavesOut) {
  // The key is the row's whole text, so the rows need no parsed record.
  Aggregation aggregation = test::aggregationFromJson(uR"({"groupBy":[{"input":"text"}],"top":1})");
  std::uint64_t row = 0;
  for (std::size_t i = 0; i < Aggregation::kMaxGroups; ++i) {
    const std::u16string text = u"v" + utf8ToUtf16(std::to_string(i));
    EXPECT_TRUE(aggregation.add(nullptr, text, std::nullopt, row++));
  }
  // The table is full, so a new key opens no group and its rows go into rowsOverGroupLimit. The
  // same key twice counts as two rows, not as one key.
  EXPECT_FALSE(aggregation.add(nullptr, u"another", std::nullopt, row++));
  EXPECT_FALSE(aggregation.add(nullptr, u"another", std::nullopt, row++));
  EXPECT_FALSE(aggregation.add(nullptr, u"v7", std::nullopt, row++));  // an existing group still counts
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.groupCount, Aggregation::kMaxGroups);
  EXPECT_TRUE(result.groupLimitReached);
  EXPECT_EQ(result.rowsOverGroupLimit, 2u);
  ASSERT_EQ(result.groups.size(), 1u);
  // The one extra row puts v7 ahead. Without it all groups would tie at one row and v0 would be
  // listed as the first seen.
  EXPECT_EQ(result.groups[0].keyValues[0], u"v7");
  EXPECT_EQ(result.groups[0].count, 2u);
}

TEST(AggregationTest, TheBucketLimitCountsTheRowsItLeavesOut) {
  Aggregation aggregation = test::aggregationFromJson(uR"({"bucket":"1s"})");
  constexpr std::int64_t kSecond = 10'000'000;
  std::uint64_t row = 0;
  // The bound is inclusive, so the loop tries one bucket more than the limit, and the row of the
  // last second is the one left out.
  for (std::int64_t i = 0; i <= static_cast<std::int64_t>(Aggregation::kMaxBuckets); ++i)
    aggregation.add(nullptr, {}, i * kSecond, row++);
  // Second 0 already has a bucket, so this row still counts although the table is full.
  aggregation.add(nullptr, {}, 0, row++);
  const AnalysisResult result = aggregation.result();
  EXPECT_EQ(result.buckets.size(), Aggregation::kMaxBuckets);
  EXPECT_TRUE(result.bucketLimitReached);
  EXPECT_EQ(result.rowsOverBucketLimit, 1u);
  EXPECT_EQ(result.buckets.front().count, 2u);
}

// An extractor whose engine always gives up, as a regular expression over its limits does.
struct OverLimitExtractor : CaptureExtractor {
  Result<std::optional<CaptureRange>> extract(std::u16string_view) override {
    return makeError(ErrorKind::LimitExceeded, "over the limit");
  }
};

TEST(AggregationTest, AValueOverTheRegexLimitIsCountedAndMissing) {
  // Takes the row's whole text as input and hands it to the failing extractor, so every row
  // exceeds the limit.
  CompiledFieldExtraction overLimit;
  overLimit.definition.input = ExtractionInput::Text;
  overLimit.definition.extract = ExtractionMethod::Regex;
  overLimit.extractor = std::make_shared<OverLimitExtractor>();
  CompiledFieldExtraction user;
  user.definition.field = u"user";

  AnalysisRequest request;
  // The failing extraction serves once as the second key and once as the number. The second
  // argument names the keys, in the same order as the extractions.
  Aggregation keyOverLimit(request, {user, overLimit}, {u"user", u"key 2"}, std::nullopt);
  Aggregation numberOverLimit(request, {user}, {u"user"}, overLimit);
  for (Aggregation* aggregation : {&keyOverLimit, &numberOverLimit}) {
    // Built anew for each aggregation, so both see row numbers from 0.
    PairRows rows{{u"user=ann", u"user=ann"}};
    rows.addTo(*aggregation);
  }
  const AnalysisResult byKey = keyOverLimit.result();
  EXPECT_EQ(byKey.valuesOverRegexLimit, 2u);
  EXPECT_EQ(byKey.rowsMissingKey, 2u);
  // The first key was read in both rows; just the second one is blamed for them.
  EXPECT_EQ(byKey.rowsMissingEachKey, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(byKey.groupCount, 0u);

  const AnalysisResult byNumber = numberOverLimit.result();
  EXPECT_EQ(byNumber.valuesOverRegexLimit, 2u);
  EXPECT_EQ(byNumber.number.missing, 2u);
  // A number that cannot be read does not cost the row its group: both rows still count for ann,
  // without a number.
  ASSERT_EQ(byNumber.groups.size(), 1u);
  EXPECT_EQ(byNumber.groups[0].count, 2u);
  EXPECT_EQ(byNumber.groups[0].number.missing, 2u);
}

}  // namespace
}  // namespace qv
