/*
 * Checks how the values of a parsed record become the short texts of a summary: durations, HTTP
 * phrases and tones, captions, counts and cut messages. The text functions run over inputs paired
 * with expected output. The item builders read a ParsedRecord; some append to a Section and report
 * whether they did, others return the item.
 */
#include "formats/record/SummaryItems.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(SummaryItemsTest, DurationTexts) {
  struct Case {
    double milliseconds;
    std::u16string_view text;
  };
  // The unit is chosen before rounding: 999.95 is below 1000, so it stays in milliseconds and
  // prints as 1000.0 ms, and 59999 prints as 60.00 s. From a minute up the fraction of a second is
  // dropped, 61500 giving 1 min 1 s, and hours are not split off.
  const Case kCases[] = {
      {250, u"250 ms"},   {12.34, u"12.3 ms"},    {0, u"0 ms"},          {0.123, u"0.1 ms"},
      {1500, u"1.50 s"},  {2500, u"2.50 s"},      {61500, u"1 min 1 s"}, {3600000, u"60 min 0 s"},
      {-2.5, u"-2.5 ms"}, {999.95, u"1000.0 ms"}, {59999, u"60.00 s"},
  };
  for (const auto& c : kCases) EXPECT_EQ(formatDuration(c.milliseconds), c.text) << c.milliseconds;
}

TEST(SummaryItemsTest, HttpStatusPhrasesAndTones) {
  struct Case {
    std::int64_t code;
    std::u16string_view phrase;  // empty: none
    SummaryTone tone;
  };
  const Case kCases[] = {
      {100, u"Continue", SummaryTone::None},
      {200, u"OK", SummaryTone::Good},
      {299, u"", SummaryTone::Good},
      {304, u"Not Modified", SummaryTone::Neutral},
      {404, u"Not Found", SummaryTone::Warning},
      {499, u"Client Closed Request", SummaryTone::Warning},
      {431, u"Request Header Fields Too Large", SummaryTone::Warning},
      {505, u"HTTP Version Not Supported", SummaryTone::Error},
      {599, u"", SummaryTone::Error},
      {0, u"", SummaryTone::None},
  };
  for (const auto& c : kCases) {
    auto phrase = httpStatusName(c.code);
    EXPECT_EQ(phrase.value_or(u""), c.phrase) << c.code;
    // value_or hides the difference between no phrase and an empty one, so presence is checked
    // apart: 299 must return no phrase and still get the tone of its class.
    EXPECT_EQ(phrase.has_value(), !c.phrase.empty()) << c.code;
    EXPECT_EQ(toneOfHttpStatus(c.code), c.tone) << c.code;
  }
}

TEST(SummaryItemsTest, CaptionsAndCounts) {
  EXPECT_EQ(captionFromFieldName(u"order_id"), u"Order id");
  EXPECT_EQ(captionFromFieldName(u"http.status_code"), u"Http status code");
  EXPECT_EQ(captionFromFieldName(u""), u"");
  EXPECT_EQ(countTextOrUnknown(1234567, true), u"1,234,567");
  EXPECT_EQ(countTextOrUnknown(1234567, false), u"?");
}

TEST(SummaryItemsTest, LookupsSkipBlankValuesAndMatchAliases) {
  std::u16string text = u"status=- status=200 35=8";
  ParsedRecord record;
  // The offsets are name start, name end, value start and value end, with the ends exclusive: this
  // value is the single dash at 7.
  record.addField(text, u"status", 0, 6, 7, 8);
  record.addField(text, u"status", 9, 15, 16, 19);
  record.addField(text, u"MsgType", 20, 22, 23, 24);
  record.fields.back().alias = u"35";
  // The dash counts as blank, so the lookup passes over the first status and returns the second.
  ASSERT_NE(record.fieldWithValue(u"status"), nullptr);
  EXPECT_EQ(record.fieldWithValue(u"status")->value, u"200");
  EXPECT_EQ(record.fieldWithValue(u"35")->value, u"8");
  EXPECT_EQ(record.fieldWithValue(u"Status"), nullptr);  // names compare exactly

  RecordSummary::Section section;
  EXPECT_FALSE(addFieldItem(section, record, u"missing", u"Missing"));
  EXPECT_TRUE(addFieldItem(section, record, u"35", u"Type"));
  ASSERT_EQ(section.items.size(), 1u);
  EXPECT_EQ(section.items[0].fieldName, u"35");  // the alias names the field
  EXPECT_EQ(section.items[0].start, 20u);        // from the name's start
  EXPECT_EQ(section.items[0].end, 24u);

  auto badge = makeHttpStatusItem(record, u"status");
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->label, u"Status");
  EXPECT_EQ(badge->value, u"200");
  EXPECT_EQ(badge->meaning, u"OK");
  EXPECT_EQ(badge->tone, SummaryTone::Good);
  EXPECT_FALSE(makeHttpStatusItem(record, u"missing"));
}

TEST(SummaryItemsTest, DurationItemKeepsTheRawText) {
  std::u16string text = u"took=1500 name=x";
  ParsedRecord record;
  record.addField(text, u"took", 0, 4, 5, 9);
  record.addField(text, u"name", 10, 14, 15, 16);
  RecordSummary::Section section;
  EXPECT_TRUE(addDurationItem(section, record, u"took", u"Duration", 1));
  EXPECT_TRUE(addDurationItem(section, record, u"name", u"Name", 1));  // not a number: shown as it is
  ASSERT_EQ(section.items.size(), 2u);
  EXPECT_EQ(section.items[0].value, u"1.50 s");
  // The raw text is kept beside the formatted 1.50 s; x is shown unformatted, so its rawValue
  // stays empty.
  EXPECT_EQ(section.items[0].rawValue, u"1500");
  EXPECT_EQ(section.items[1].value, u"x");
  EXPECT_EQ(section.items[1].rawValue, u"");
}

TEST(SummaryItemsTest, MessageItemsAreCutWithoutSplittingAPair) {
  struct Case {
    std::u16string value;
    std::size_t shown;
  };
  std::u16string pairAtCut(4095, u'a');
  pairAtCut += u"\U0001F600";  // unit 4,096 (index 4,095) is a high surrogate
  // The third value has 4097 units like the second, but a cut at 4096 would keep half of the pair,
  // so one unit less is shown.
  const Case kCases[] = {
      {std::u16string(4096, u'a'), 4096},
      {std::u16string(4097, u'a'), 4096},
      {pairAtCut, 4095},
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    record.addOwnedField(u"message", c.value);
    SummaryItem item = makeMessageItem(record.fields[0], u"Message");
    EXPECT_EQ(item.value.size(), c.shown) << c.value.size();
    // The length is that of the value before the cut, in UTF-16 units, and the full text is kept
    // even when nothing was cut.
    EXPECT_EQ(item.fullLength, static_cast<std::int64_t>(c.value.size()));
    EXPECT_EQ(item.fullText, c.value);
  }
}

}  // namespace
}  // namespace qv
