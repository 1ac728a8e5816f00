/*
 * Checks the line tests, shares and scores that format detection is built from, on short hand-made
 * samples. A delimited sample is followed from its split statistics to the sentence describing
 * them; then come recognisers of single lines, the kind of a document from its path and text, and
 * confidence numbers with name helpers. The last test holds the shared CEF and LEEF search against
 * a plain search for each marker.
 */
#include "formats/detection/DetectionTests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(DetectionTestsTest, SplitStatistics) {
  std::vector<std::u16string_view> lines = {u"a,b,c", u"1,2,3", u"x",     u"y",     u"z",
                                            u"4,5,6", u"7,8,9", u"1,2,3", u"1,2,3", u"1,2,3"};
  SplitStatistics stopped = sampleLineStatistics(lines, {u',', u'"'}, 0.8);
  EXPECT_TRUE(stopped.stoppedEarly);
  EXPECT_EQ(stopped.evaluated, 5u);  // the third line that does not split leaves 7 of 10
  DelimitedCandidate candidate;
  candidate.stats = stopped;
  candidate.sampleLines = lines.size();
  EXPECT_EQ(describeDelimitedSplit(candidate).front(),
            u"most records do not split into the same 2+ columns by comma (stopped after 5 of 10)");

  // Four lines of three columns, then four of five: on a tie the wider count is kept, and
  // columnLines counts the lines of that width.
  std::vector<std::u16string_view> tie = {u"1,2,3",     u"1,2,3",     u"1,2,3",     u"1,2,3",
                                          u"1,2,3,4,5", u"1,2,3,4,5", u"1,2,3,4,5", u"1,2,3,4,5"};
  SplitStatistics wide = sampleLineStatistics(tie, {u',', u'"'}, 0.8);
  EXPECT_EQ(wide.columns, 5u);
  EXPECT_EQ(wide.columnLines, 4u);

  // An unclosed quote and text after a closing quote are the two faults; commas between words make
  // the third line a sentence. A share of 0 gives no reason to stop before it.
  std::vector<std::u16string_view> quoting = {u"\"open,1", u"\"a\"x,2", u"The cat, sat on, the mat"};
  SplitStatistics faults = sampleLineStatistics(quoting, {u',', u'"'}, 0);
  EXPECT_EQ(faults.badQuoteLines, 2u);
  EXPECT_EQ(faults.sentenceLines, 1u);
}

TEST(DetectionTestsTest, LineTests) {
  EXPECT_TRUE(looksLikeSyslog5424(u"<134>1 2024-05-01T10:00:00Z h a - - m"));
  EXPECT_FALSE(looksLikeSyslog5424(u"<13411>1 2024-05-01T10:00:00Z h a - - m"));
  EXPECT_TRUE(looksLikeCriLine(u"2024-05-01T10:00:00Z stderr P partial"));
  EXPECT_FALSE(looksLikeCriLine(u"2024-05-01 10:00:00Z stderr P partial"));
  EXPECT_TRUE(looksLikeMarkupLine(u"<root/>") && !looksLikeMarkupLine(u"<1>"));

  bool combined = false;
  EXPECT_TRUE(
      looksLikeAccessLogLine(u"h - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1", combined));
  EXPECT_FALSE(combined);
  // [t] passes, so the bracketed time is not parsed. The quoted referrer and agent after the size
  // set combined.
  EXPECT_TRUE(looksLikeAccessLogLine(u"h - - [t] \"GET / HTTP/1.0\" 404 1 \"-\" \"agent\"", combined));
  EXPECT_TRUE(combined);
  EXPECT_FALSE(looksLikeAccessLogLine(u"h - - [t] \"GET / HTTP/1.0\" OK", combined));

  struct Case {
    std::u16string_view line;
    bool pairs;
  };
  // Three pairs are the least that count. A quoted value may hold spaces and a value may be empty,
  // but an empty key refuses the line despite four good pairs, and an unclosed quote spoils the
  // pairs after it.
  const Case keyValues[] = {
      {u"a=1 b=2 c=3", true},         {u"a=1 b=2", false}, {u"a=1 msg=\"x y\" c=", true},
      {u"a=1 =2 b=3 c=4 d=5", false}, {u"", false},        {u"a=\"unterminated b=1 c=2", false},
  };
  for (const Case& c : keyValues) EXPECT_EQ(looksLikeKeyValueLine(c.line), c.pairs) << toUtf8(c.line);

  std::vector<std::u16string_view> lines = {u"x {\"a\":1}", u"{\"a\":1}", u"plain"};
  EXPECT_EQ(countEmbeddedJsonLines(lines), 1u);
  EXPECT_DOUBLE_EQ(cefLineShare(lines), 0.0);
  EXPECT_DOUBLE_EQ(lineShare({}, beginsWithDate), 0.0);
}

TEST(DetectionTestsTest, DocumentKinds) {
  struct Case {
    std::u16string_view path;
    std::u16string_view head;
    FormatKind kind;
  };
  // The same object is JSON under .json and JSON Lines under .jsonl. With no text, .ndjson still
  // decides but .json falls back to text.
  const Case cases[] = {
      {u"a.txt", u"  \n<!DOCTYPE HTML><html/>", kFormatHtml},
      {u"a.xhtml", u"<root/>", kFormatHtml},
      {u"a.xml", u"<root/>", kFormatXml},
      {u"x.ndjson", u"", kFormatJsonl},
      {u"x.json", u"", kFormatText},
      {u"x.json", u"{\"a\":1}", kFormatJson},
      {u"x.jsonl", u"{\"a\":1}", kFormatJsonl},
      {u"x.log", u"{\"a\":1}\n{\"a\":2}\n", kFormatJsonl},
      {u"x.log", u"plain words", kFormatText},
  };
  for (const Case& c : cases) EXPECT_EQ(detectDocumentKind(c.path, c.head, {}), c.kind) << toUtf8(c.path);
  // An empty start still leaves the later sample to decide.
  EXPECT_EQ(detectDocumentKind(u"x.log", u"", u"partial\n{\"a\":1}\n{\"a\":2}\n{\"a\":3}\n"), kFormatJsonl);
}

TEST(DetectionTestsTest, ConfidenceAndNames) {
  // 2 of 50 is 4% and scores 70, while 1 of 50 and 2 of 100 are 2% and score 0. A lone matching
  // line gets 65 despite its full share.
  EXPECT_EQ(recordStartConfidence(2, 50, 92), 70);
  EXPECT_EQ(recordStartConfidence(1, 50, 92), 0);
  EXPECT_EQ(recordStartConfidence(5, 50, 92), 92);
  EXPECT_EQ(recordStartConfidence(1, 1, 92), 65);
  EXPECT_EQ(recordStartConfidence(2, 100, 92), 0);
  EXPECT_EQ(confidenceLevel(85), 3);
  EXPECT_EQ(confidenceLevel(84), 2);
  EXPECT_EQ(confidenceLevel(59), 1);

  EXPECT_EQ(delimiterName(u'\t'), u"tab");
  EXPECT_EQ(delimiterName(u'#'), u"'#'");
  EXPECT_EQ(fileExtensionOf(u"/logs/a.b/c"), u"");
  EXPECT_EQ(fileExtensionOf(u"C:\\logs\\app.LOG"), u"LOG");
  EXPECT_EQ(fileNameView(u"/var/log/syslog"), u"syslog");
  EXPECT_TRUE(nameMatchesHints(u"*.txt; app-*.log", u"app-1.log"));
  EXPECT_FALSE(nameMatchesHints(u"", u"app.log"));
  EXPECT_FALSE(nameMatchesHints(u"*.txt", u"app.log"));

  AppLogLayout layout;
  layout.count = 4;
  layout.tokenRoles = {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Thread, AppLogSlot::Component};
  EXPECT_EQ(appLogFieldOrderText(layout), u"timestamp, level, thread, component");
}

// One search a line for both headers: the shares must be those of a search for each, including lines
// where the endings overlap, repeat or sit at the very start.
TEST(DetectionTestsTest, CefAndLeefSharesAgreeWithSeparateSearches) {
  // Both markers end in "EF:", so the units before it must tell them apart: "CEFLEEF:" holds LEEF:
  // but not CEF:, and "FEF: EEF: CEF:" has two false endings before the real one.
  const std::vector<std::u16string_view> lines = {
      u"CEF:0|Vendor|Product|1|100|name|5|",
      u"LEEF:1.0|Vendor|Product|1|42|",
      u"EF:",
      u"xEF: CEF",
      u"LEEF",
      u"<13>Mar 11 host CEF:0|a",
      u"EF:LEEF:",
      u"FEF: EEF: CEF:",
      u"LEEF:x CEF:y",
      u"plain text",
      u"",
      u"CEFLEEF:",
      u"ACEF:",
  };
  // Growing prefixes pin a wrong share to the line that first causes it.
  for (std::size_t count = 0; count <= lines.size(); ++count) {
    const SampleLines sample(lines.data(), count);
    const auto shareOf = [&](std::u16string_view marker) {
      if (count == 0) return 0.0;
      std::size_t matching = 0;
      for (std::u16string_view line : sample) matching += line.find(marker) != std::u16string_view::npos;
      return static_cast<double>(matching) / static_cast<double>(count);
    };
    const CefLeefShares shares = cefLeefLineShares(sample);
    EXPECT_DOUBLE_EQ(shares.cef, shareOf(u"CEF:")) << count;
    EXPECT_DOUBLE_EQ(shares.leef, shareOf(u"LEEF:")) << count;
  }
}

}  // namespace
}  // namespace qv
