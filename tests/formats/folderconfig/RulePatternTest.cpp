/*
 * Pins down the pattern language of configuration rules: how a pattern is normalised, which ones
 * are refused, and which relative paths they match. relativePathBelow yields paths of the form the
 * matcher takes, relative to a folder. The tables state the Linux behaviour, where case counts and
 * a drive letter has no meaning.
 */
#include "formats/folderconfig/RulePattern.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

TEST(RulePatternTest, NormalisesSeparatorsAndLeadingDotSlash) {
  EXPECT_EQ(normalizeRulePattern(u"./logs/a.log"), u"logs/a.log");
  // The leading "./" is removed as often as it occurs, not just once.
  EXPECT_EQ(normalizeRulePattern(u"././a\\b\\*.log"), u"a/b/*.log");
  // Nothing remains after the prefix, which is why the check below reports "./" as an empty
  // pattern.
  EXPECT_EQ(normalizeRulePattern(u"./"), u"");
}

TEST(RulePatternTest, CheckGivesTheFirstFault) {
  struct Case {
    std::u16string pattern;
    std::u16string_view message;
  };
  const std::u16string_view kOutside = u"the pattern must stay inside the folder (no \"..\")";
  const std::u16string_view kAbsolute = u"the pattern must be relative to the folder of the .varnek file";
  const Case cases[] = {
      {u"", u"the pattern is empty"},
      {u"./", u"the pattern is empty"},
      {std::u16string(256, u'a'), u""},
      {std::u16string(257, u'a'), u"the pattern is longer than 256 characters"},
      {u"/var/log/a.log", kAbsolute},
      {u"\\\\server\\share\\a.log", kAbsolute},
      // A drive letter means nothing on Linux: "C:" is an ordinary relative name.
      {u"C:/logs/a.log", u""},
      {u"..", kOutside},
      {u"../a.log", kOutside},
      {u"a/../b.log", kOutside},
      {u"a/..", kOutside},
      {u"..\\a.log", kOutside},
      {u"a..b.log", u""},
      {u"..x", u""},
      {std::u16string(16, u'*'), u""},
      {std::u16string(17, u'*'), u"the pattern has more than 16 '*'"},
      {u"**/**/**/**/**/**/**/**/*.log", u"the pattern has more than 16 '*'"},
      {std::u16string(u"a\0b.log", 7), u"the pattern contains characters a file name cannot have"},
      // Legal in Linux file names.
      {u"a|b<c>\".log", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::problemOf(checkRulePattern(c.pattern)), c.message) << toUtf8(c.pattern);
}

TEST(RulePatternTest, PlainFileNames) {
  EXPECT_TRUE(isPlainFilePattern(u"reload.log"));
  // A wildcard or either kind of separator makes a pattern more than a plain name, and the empty
  // pattern is not a name at all.
  for (std::u16string_view p : {u"", u"*.log", u"a?.log", u"a/b.log", u"a\\b.log"}) {
    EXPECT_FALSE(isPlainFilePattern(p)) << toUtf8(p);
  }
}

TEST(RulePatternTest, MatchesWildcardsAndFolderTokens) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view path;
    bool matches;
  };
  // A slash in the pattern decides what is compared: with one, the whole relative path, and
  // without one, just the last component. That is why "*" matches a/b although a single star does
  // not cross folders. The matcher normalises the pattern itself, as the "./" and backslash rows
  // show, and an empty pattern or path never matches.
  const Case cases[] = {
      // Without "/": the file name alone, in the folder and every folder below it.
      {u"reload.log", u"reload.log", true},
      {u"reload.log", u"2026/reload.log", true},
      {u"reload.log", u"reload.log.1", false},
      {u"*.log", u"server.log", true},
      {u"*.log", u"a/b/server.log", true},
      {u"*.log", u".log", true},
      {u"*", u"a/b", true},
      // Names compare exactly on Linux: two files that differ in case are two files.
      {u"*.LOG", u"Server.log", false},
      {u"*.log", u"Server.log", true},
      {u"Reload.log", u"reload.log", false},
      // "?" is one character, never "/".
      {u"a?.log", u"ab.log", true},
      {u"a?.log", u"a.log", false},
      {u"a?b.log", u"a/b.log", false},
      {u"x/a?b", u"x/a/b", false},
      // A single star never crosses a folder.
      {u"archive/*.log", u"archive/a.log", true},
      {u"archive/*.log", u"archive/2026/a.log", false},
      {u"archive/*.log", u"a.log", false},
      // "**" crosses folders; "**/" is any number of whole folders, none included.
      {u"archive/**", u"archive/2026/a.log", true},
      {u"archive/**", u"archive/a.log", true},
      {u"archive/**/*.log", u"archive/2026/a.log", true},
      {u"archive/**/*.log", u"archive/2026/05/a.log", true},
      {u"archive/**/*.log", u"archive/a.log", true},
      {u"archive/**/*.log", u"other/a.log", false},
      {u"archive/**/*.log", u"archive/2026/a.txt", false},
      {u"**/a.log", u"a.log", true},
      {u"**/a.log", u"x/y/a.log", true},
      {u"**/a.log", u"x/ya.log", false},
      {u"x/a**z", u"x/a/b/z", true},
      {u"a**z", u"a/b/z", false},  // without "/" only the file name "z" is matched
      {u"./logs/a.log", u"logs/a.log", true},
      {u"logs\\*.log", u"logs/a.log", true},
      {u"", u"a.log", false},
      {u"*", u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rulePatternMatches(c.pattern, c.path), c.matches)
        << toUtf8(c.pattern) << " ~ " << toUtf8(c.path);
  }
}

TEST(RulePatternTest, RelativePathBelowAFolder) {
  struct Case {
    std::u16string_view folder;
    std::u16string_view path;
    std::u16string_view relative;
  };
  // An empty result means that the path is not below the folder, which includes the folder itself.
  // The prefix has to end at a slash, so /logs does not take in /logs2. The root already ends in
  // one, and only that slash is cut off.
  const Case cases[] = {
      {u"/logs", u"/logs/App/a.log", u"App/a.log"},
      {u"/logs/", u"/logs/a.log", u"a.log"},
      {u"/logs", u"/logs2/a.log", u""},
      {u"/logs", u"/logs", u""},
      {u"/logs", u"/logs/", u""},
      {u"/Logs", u"/logs/a.log", u""},  // exact on Linux
      {u"/", u"/var/log/a.log", u"var/log/a.log"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relativePathBelow(c.folder, c.path), c.relative) << toUtf8(c.folder) << " " << toUtf8(c.path);
  }
}

}  // namespace
}  // namespace qv
