/*
 * Renders the readme of an evidence package from a prepared manifest, splits the text into lines
 * and looks for the expected ones. One test strips the manifest down and checks that optional
 * lines stay away, another fills the optional parts and checks their wording, and the last cuts a
 * long source list. Lines are looked up anywhere in the text, so apart from the title and its
 * underline their order is not checked.
 */
#include "evidence/package/EvidenceReadme.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "evidence/support/PackageFixture.h"

namespace qv {
namespace {

// Splits at CR LF and drops the separators. After the loop, start is just past the last CR LF, so
// it equals the text size only if nothing follows: "a\r\nb\r\n" gives two lines and start 6, while
// a tail without CR LF fails the check and is missing from the result.
std::vector<std::u16string> linesOf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the last line ends with CR LF";
  return lines;
}

// Compares whole lines, so the indentation and the padding of the columns count as well.
bool hasLine(const std::vector<std::u16string>& lines, std::u16string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool hasLineStarting(const std::vector<std::u16string>& lines, std::u16string_view start) {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.starts_with(start); });
}

TEST(EvidenceReadmeTest, APlainPackageHasItsSectionsAndNoOptionalLines) {
  auto m = test::packageManifest();
  m.scope.present = false;
  m.completeness = {};
  m.sources[0].path = u"/var/log/app.log";
  m.sources[0].encoding = u"UTF-8";
  m.sources[0].exactSourceBytes = true;
  // Fills m.artifacts, whose first digest is used in an expected line below, so it has to run
  // before the readme is written.
  test::listArtifacts(m, test::packageMembers());
  const auto lines = linesOf(writeEvidenceReadme(m));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"Varnek evidence package ev-0000000000001000");
  // The underline is as long as the title: 24 characters up to the id and 19 for the id make 43.
  EXPECT_EQ(lines[1], std::u16string(43, u'='));
  EXPECT_TRUE(hasLine(lines, u"Created:      2024-03-01T08:15:02.1234567Z (UTC)"));
  EXPECT_TRUE(hasLine(lines, u"Requested by: tester via Save as Evidence"));
  EXPECT_TRUE(hasLine(lines, u"Time range:   not established"));
  EXPECT_TRUE(hasLine(lines, u"Context:      0 records before, 0 after"));
  EXPECT_TRUE(hasLine(lines, u"Hits:         2"));
  EXPECT_TRUE(hasLine(lines, u"source-001  app.log (file, hits) - complete"));
  EXPECT_TRUE(hasLine(lines, u"            /var/log/app.log"));
  EXPECT_TRUE(hasLine(lines,
                      u"            1 range(s), 2 record(s), format -, encoding UTF-8 (stored as UTF-8, "
                      u"exact source bytes)"));
  EXPECT_TRUE(hasLine(lines, u"Not applied."));
  EXPECT_TRUE(hasLine(lines, format(u"sources/source-001/original.txt  {:>12} bytes  sha256 {}",
                                    test::packageMembers()[0].bytes.size(), m.artifacts[0].sha256)));
  EXPECT_TRUE(hasLine(lines, u"  Linux/macOS: sha256sum sources/source-001/original.txt"));
  for (const auto prefix : {u"Note:", u"Completeness:", u"Scope:", u"Captured on:", u"AI investigation:",
                            u"Shareable", u"Search:", u"Limitation:"}) {
    EXPECT_FALSE(hasLineStarting(lines, prefix)) << toUtf8(prefix);
  }
}

TEST(EvidenceReadmeTest, EveryOptionalPartHasItsLines) {
  auto m = test::packageManifest();
  // Established but not complete, which gives PARTIAL with the reasons joined by "; ".
  m.completeness = {true, false, {u"a source rotated", u"the search was cut"}};
  m.scope.counts.matchesExact = false;
  m.scope.inventory = u"cut";
  m.note = u"for the review";
  m.origin = {u"node-1", u"run-2"};
  m.investigation = {true, u"inv-00000000000000ff", u"Claude", u"read-only", false};
  m.shareable = true;
  m.derivedFrom = {u"ev-0000000000000fff", std::u16string(64, u'b')};
  m.search.query = u"ERROR";
  // The times are in milliseconds: 90'500 is printed as 90 s, and the 0 is still printed beside
  // it.
  m.context = {3, 4, 90'500, 0, false};
  // 10'000'000 ticks of 100 ns are one second, hence 08:15:01 to 08:15:02 in the expected line.
  m.timeRange = {test::kPackageCreated - 10'000'000, test::kPackageCreated, u""};
  m.redaction.applied = true;
  m.redaction.profile = u"default";
  // The totals are 3 + 0 + 0 replacements and 0 + 2 + 0 withheld lines. The third rule did
  // neither, so it gets no line of its own.
  addRedactionTallies(m, {{u"bearer-token", u"Bearer tokens", 1, true, 3, 0},
                          {u"acme", u"Customers", 2, false, 0, 2},
                          {u"quiet", u"Unused", 1, false, 0, 0}});
  m.limitations = {u"rotated while capturing"};
  const auto lines = linesOf(writeEvidenceReadme(m));
  const std::u16string_view expected[] = {
      u"Captured on:  Varnek node node-1, run run-2",
      u"Note:         for the review",
      u"AI investigation: inv-00000000000000ff - Claude, access policy read-only",
      u"                  Varnek's AI Investigation Report (Tools > AI Investigation Activity) says what the "
      u"AI client did.",
      u"Time range:   2024-03-01T08:15:01.1234567Z .. 2024-03-01T08:15:02.1234567Z (UTC)",
      u"Search:       ERROR",
      u"Context:      3 records before, 4 after; 90 s before, 0 s after",
      u"Completeness: PARTIAL - a source rotated; the search was cut",
      u"Scope:        2 source(s) the search's scope reached - 2 searched, 0 not to their end, 0 failed, 0 "
      u"skipped, 0 "
      u"excluded, 0 not read",
      u"              matches in 1 of them (2 match(es), counted from the stored results); this package "
      u"keeps the "
      u"evidence of 1",
      u"              scope/sources.jsonl lists each source, its identity, the bytes searched and its "
      u"outcome (CUT: more "
      u"sources than an inventory holds)",
      u"Applied (profile \"default\"): 3 replacement(s), 2 line(s) withheld because a rule could not check "
      u"them.",
      u"  Bearer tokens (bearer-token, version 1): 3 replacement(s)",
      u"  Customers (acme, version 2): 0 replacement(s), 2 line(s) withheld",
      u"Limitation: rotated while capturing",
  };
  for (const auto line : expected) EXPECT_TRUE(hasLine(lines, line)) << toUtf8(line);
  EXPECT_TRUE(hasLineStarting(lines, u"Shareable copy of ev-0000000000000fff (archive SHA-256 bbbb"));
  EXPECT_FALSE(hasLineStarting(lines, u"  Unused"));
}

TEST(EvidenceReadmeTest, TheListLimitCutsSourcesAndFilesApart) {
  auto m = test::packageManifest();
  m.sources.resize(60, m.sources[0]);
  // The copies carry the index of the first source. Without new numbers each would be listed as
  // source-001, and the checks for 050 and 051 could not find the cut.
  for (std::size_t i = 0; i < m.sources.size(); ++i) m.sources[i].index = static_cast<std::uint32_t>(i + 1);
  // With a limit of 50, the 60 sources leave 10 for the "more" line; source-050 is the last one
  // listed.
  const auto lines = linesOf(writeEvidenceReadme(m, 50));
  EXPECT_TRUE(hasLine(lines, u"... and 10 more source(s) - manifest.json lists every one"));
  EXPECT_TRUE(hasLineStarting(lines, u"source-050  "));
  EXPECT_FALSE(hasLineStarting(lines, u"source-051  "));
}

}  // namespace
}  // namespace qv
