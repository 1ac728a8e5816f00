/*
 * These tests cover the colours and aliases that a user gives to the series of a view, held as a
 * list of entries sorted by metric key. Setters create, change or remove an entry, and an entry
 * with neither colour nor alias does not stay in the list, which is what makes comparing two lists
 * by content work. The later tests move styles between metrics, read and write colour texts, and
 * write the styles into a view's JSON.
 */
#include "metrics/styles/SeriesStyles.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "metrics/styles/SeriesColors.h"
#include "metrics/styles/ViewStylesWriter.h"

namespace qv {
namespace {

// Just the key is filled in, since styles are tied to a metric by its key alone.
MetricDefinition styledMetric(std::u16string_view key) {
  MetricDefinition definition;
  definition.key = key;
  return definition;
}

std::vector<std::u16string> styleKeys(const SeriesStyles& styles) {
  std::vector<std::u16string> keys;
  for (const SeriesStyleEntry& entry : styles.entries()) keys.push_back(entry.key);
  return keys;
}

TEST(SeriesStylesTest, EntriesStaySortedOnePerKeyAndNeverEmpty) {
  SeriesStyles styles;
  styles.setAlias(u"local:\\b", u"B");
  styles.setColor(u"local:\\C", 0x112233);
  styles.setAlias(u"local:\\a", u"A");
  styles.setColor(u"local:\\b", 0x445566);
  // Sorted by code unit, so the capital C comes before the small a, whatever the order of the
  // calls.
  EXPECT_EQ(styleKeys(styles), (std::vector<std::u16string>{u"local:\\C", u"local:\\a", u"local:\\b"}));
  EXPECT_EQ(styles.get(u"local:\\b"), (SeriesStyle{0x445566, true, u"B"}));
  EXPECT_EQ(styles.get(u"local:\\B"), SeriesStyle{}) << "keys match in exact case";

  // Setting a default style removes the entry instead of storing an empty one.
  styles.set(u"local:\\a", SeriesStyle{});
  EXPECT_EQ(styleKeys(styles), (std::vector<std::u16string>{u"local:\\C", u"local:\\b"}));
}

TEST(SeriesStylesTest, ColourAndAliasEachKeepTheOther) {
  SeriesStyles styles;
  styles.setAlias(u"k", u"  Disk  ");
  styles.setColor(u"k", 0xE15759);
  EXPECT_EQ(styles.get(u"k"), (SeriesStyle{0xE15759, true, u"Disk"}));
  // Taking the colour away also resets its value to 0, so no trace of the old one is left beside
  // the alias.
  styles.setColor(u"k", std::nullopt);
  EXPECT_EQ(styles.get(u"k"), (SeriesStyle{0, false, u"Disk"}));
  styles.setColor(u"k", 0x4E79A7);
  // An alias of nothing but white space is trimmed to empty, which clears it and leaves the
  // colour.
  styles.setAlias(u"k", u" \t ");
  EXPECT_EQ(styles.get(u"k"), (SeriesStyle{0x4E79A7, true, u""}));
  styles.setColor(u"k", std::nullopt);
  EXPECT_TRUE(styles.entries().empty()) << "a style with neither colour nor alias is no entry";

  // Aliases are cut at 120 UTF-16 units. Below, 119 letters and an emoji of two units make 121; a
  // cut at 120 would keep half of the pair, so 119 remain.
  styles.setAlias(u"k", std::u16string(130, u'a'));
  EXPECT_EQ(styles.get(u"k").alias, std::u16string(120, u'a'));
  // A cut that would split a surrogate pair drops the whole character.
  styles.setAlias(u"k", std::u16string(119, u'a') + u"\U0001F600");
  EXPECT_EQ(styles.get(u"k").alias, std::u16string(119, u'a'));
}

TEST(SeriesStylesTest, ComparesByContentAndOverlay) {
  SeriesStyles first;
  first.setColor(u"a", 0x010203);
  first.setAlias(u"b", u"B");
  SeriesStyles second;
  second.setAlias(u"b", u"B");
  second.setColor(u"a", 0x010203);
  // The two were filled in opposite order and are equal, as the entries are sorted.
  EXPECT_EQ(first, second);
  second.overlay = true;
  EXPECT_NE(first, second);
  second.overlay = false;
  second.setAlias(u"a", u"A");
  EXPECT_NE(first, second);
  second.setAlias(u"a", u"");
  EXPECT_EQ(first, second);
  // A colour set and taken away again leaves nothing that compares.
  SeriesStyles cleared = first;
  // `b` keeps its entry because of its alias, so a leftover colour value would make the two
  // unequal.
  cleared.setColor(u"b", 0xFFFFFF);
  cleared.setColor(u"b", std::nullopt);
  EXPECT_EQ(cleared, first);
}

TEST(SeriesStylesTest, MovesKeepsAndRemapsByKey) {
  SeriesStyles styles;
  styles.setAlias(u"p(app#1)", u"App");
  styles.setColor(u"x", 0x59A14F);
  // Moving a style onto its own key must not erase it, as a plain copy followed by a removal
  // would.
  styles.moveStyle(styledMetric(u"p(app#1)"), styledMetric(u"p(app#1)"));
  EXPECT_EQ(styles.get(u"p(app#1)").alias, u"App");
  styles.moveStyle(styledMetric(u"p(app#1)"), styledMetric(u"p(app#2)"));
  EXPECT_EQ(styleKeys(styles), (std::vector<std::u16string>{u"p(app#2)", u"x"}));
  EXPECT_EQ(styles.get(u"p(app#2)").alias, u"App");

  SeriesStyles kept = styles;
  // `y` has no style, and being listed does not create an entry for it.
  EXPECT_EQ(kept.keepOnly({styledMetric(u"x"), styledMetric(u"y")}), 1u);
  EXPECT_EQ(styleKeys(kept), std::vector<std::u16string>{u"x"});

  SeriesStyles set;
  set.overlay = true;
  set.setAlias(u"s1", u"One");
  set.setColor(u"s2", 0xF28E2B);
  set.setAlias(u"s3", u"Three");
  // Metrics are paired by position: s1 gives its style to n1 and s2 to n2, while s3 has no partner
  // and its style is dropped. The overlay flag is carried over.
  const SeriesStyles remapped = set.remap({styledMetric(u"s1"), styledMetric(u"s2"), styledMetric(u"s3")},
                                          {styledMetric(u"n1"), styledMetric(u"n2")});
  EXPECT_TRUE(remapped.overlay);
  EXPECT_EQ(styleKeys(remapped), (std::vector<std::u16string>{u"n1", u"n2"}));
  EXPECT_EQ(remapped.get(u"n1").alias, u"One");
  EXPECT_EQ(remapped.get(u"n2"), (SeriesStyle{0xF28E2B, true, u""}));
}

TEST(SeriesStylesTest, ColourTexts) {
  EXPECT_EQ(seriesColorName(0xE15759), u"Red");
  // One step away from the palette's red there is no name, so the hex text is used.
  EXPECT_EQ(seriesColorName(0xE1575A), u"#E1575A");
  EXPECT_EQ(seriesColorName(0xFFBAB0AC), u"Gray") << "only the low 24 bits are the colour";
  EXPECT_EQ(colorHexText(0x0A0B0C), u"#0A0B0C");
  ASSERT_EQ(seriesPalette().size(), 10u);
  EXPECT_EQ(seriesPalette()[0].name, u"Blue");
  EXPECT_EQ(seriesPalette()[9].color, 0xBAB0ACu);

  struct Case {
    std::u16string_view text;
    std::optional<std::uint32_t> color;
  };
  const Case cases[] = {
      {u"#e15759", 0xE15759},     {u"#E1575a", 0xE1575A},    {u"#000000", 0},
      {u"E15759", std::nullopt},  {u"#E1575", std::nullopt}, {u"#E157590", std::nullopt},
      {u"#E1575G", std::nullopt}, {u"", std::nullopt},
  };
  // A colour is # and exactly six hex digits in either case. Black parses to 0, which must stay
  // distinct from no value.
  for (const auto& c : cases) EXPECT_EQ(parseColorHex(c.text), c.color) << toUtf8(c.text);
}

TEST(SeriesStylesTest, ViewStateWritesTheStylesOfTheViewsMetricsInKeyOrder) {
  SeriesStyles styles;
  styles.setAlias(u"local:\\b", u"B \"quoted\"");
  styles.setColor(u"local:\\a", 0x4E79A7);
  // This key is not among the view's metrics, so its style must not appear in the text.
  styles.setColor(u"local:\\gone", 0x123456);
  const std::vector<MetricDefinition> metrics = {styledMetric(u"local:\\b"), styledMetric(u"local:\\a")};

  JsonWriter writer;
  writeViewStyles(writer, styles, metrics);
  // The metrics are listed as b, a but written as a, b. A backslash in a key is doubled in the
  // JSON.
  EXPECT_EQ(writer.text,
            u"\"styles\":[{\"metric\":\"local:\\\\a\",\"color\":\"#4E79A7\"},"
            u"{\"metric\":\"local:\\\\b\",\"alias\":\"B \\\"quoted\\\"\"}]");

  styles.overlay = true;
  JsonWriter withOverlay;
  // Starting inside an object shows the comma before "overlay". No listed metric has a style, so
  // the "styles" member is left out altogether.
  withOverlay.text = u"{";
  withOverlay.member(u"kind", u"metrics");
  writeViewStyles(withOverlay, styles, {styledMetric(u"local:\\other")});
  EXPECT_EQ(withOverlay.text, u"{\"kind\":\"metrics\",\"overlay\":true");

  JsonWriter none;
  writeViewStyles(none, SeriesStyles{}, metrics);
  // With no styles and no overlay, not even an empty list is written.
  EXPECT_EQ(none.text, u"");
}

}  // namespace
}  // namespace qv
