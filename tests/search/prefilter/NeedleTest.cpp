#include "search/prefilter/Needle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "support/VectorLevelCap.h"

namespace qv {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(NeedleTest, ProbesAreTheTwoRarestBytesAndTheLastDigitOrTheThirdRarest) {
  struct Case {
    std::string_view needle;
    std::size_t probe1;
    std::size_t probe2;
    std::size_t probe3;
  };
  const Case kCases[] = {
      {"x", 0, 0, 0},          {"ab", 0, 1, 0},  // no third byte: the first again
      {"error", 1, 4, 2},  // the first r (193); no byte is strictly rarer than the last r; then the middle r
      {"Timeout", 2, 5, 1},  // lowered: m (188), then u (189) replaces i (196), which replaced the last t; i
      {"jzq", 0, 2, 1},      // all 0: the earliest, then the last stays, then the one left
      {"ERR-QX7781", 4, 5, 9},  // q and x (0), then the last digit rather than the rarer dash
      {"a1", 0, 1, 0},          // the only digit is a probe already
  };
  for (const auto& c : kCases) {
    Needle needle(bytesOf(c.needle), true);
    EXPECT_EQ(needle.probe1(), c.probe1) << c.needle;
    EXPECT_EQ(needle.probe2(), c.probe2) << c.needle;
    EXPECT_EQ(needle.probe3(), c.probe3) << c.needle;
  }
}

// The 16- and 32-wide probe searches against std::search on random text with few letters, so that probes
// agree often and candidates must be verified. The bytes include pairs that differ only in the case bit
// but are no letters (@ `, [ {), which must not meet without case, and digits, which the third probe
// prefers; needles up to 20 bytes are verified in one compare or byte by byte, and are often planted in
// the text with their case changed.
TEST(NeedleTest, FindAgreesWithAPlainSearch) {
  std::mt19937 random(11);
  const std::string alphabet = "abAB e-@`[{12";
  auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  for (int round = 0; round < 4'000; ++round) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string needle(1 + (random() % 4 == 0 ? random() % 20 : random() % 5), ' ');
    for (char& c : needle) c = alphabet[random() % alphabet.size()];
    const bool ignoreCase = random() % 2 == 0;
    if (random() % 2 == 0 && needle.size() <= text.size()) {
      std::string planted = needle;
      for (char& c : planted) {
        if (isLetter(c) && random() % 2 == 0) c = static_cast<char>(c ^ 0x20);
      }
      text.replace(random() % (text.size() - needle.size() + 1), needle.size(), planted);
    }
    const std::size_t from = random() % (text.size() + 2);
    auto equal = [&](char a, char b) {
      return ignoreCase
                 ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                 : a == b;
    };
    std::optional<std::size_t> expected;
    if (from <= text.size()) {
      auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                            needle.end(), equal);
      if (it != text.end()) expected = static_cast<std::size_t>(it - text.begin());
    }
    EXPECT_EQ(Needle(bytesOf(needle), ignoreCase).find(bytesOf(text), from), expected)
        << "'" << needle << "' in '" << text << "' from " << from << (ignoreCase ? " ignoring case" : "");
  }
}

// Searches of one text that keep their misses from search to search, as a lookahead does: once the two
// rarest probes (the r's of "error") have agreed often enough in words that are not the needle, the third
// probe joins for the rest of the text, and every occurrence is found all the same.
TEST(NeedleTest, SearchesThatKeepTheirMissesFindEveryOccurrence) {
  std::mt19937 random(5);
  const std::string_view kWords[] = {"rarer ", "terror ", "mirror ", "rr r ", "horror. ", "Error ", "ERROR "};
  std::string text;
  while (text.size() < 20'000) text += kWords[random() % std::size(kWords)];
  const Needle needle(bytesOf("error"), true);
  std::vector<std::size_t> expected;
  for (std::optional<std::size_t> hit = needle.find(bytesOf(text)); hit;
       hit = needle.find(bytesOf(text), *hit + 1))
    expected.push_back(*hit);
  std::vector<std::size_t> kept;
  Needle::Misses misses;
  for (std::optional<std::size_t> hit = needle.find(bytesOf(text), 0, misses); hit;
       hit = needle.find(bytesOf(text), *hit + 1, misses)) {
    kept.push_back(*hit);
  }
  EXPECT_GT(expected.size(), 100u);
  EXPECT_EQ(kept, expected);
  // The two probes missed more often than one search allows them: the rest was searched with three.
  EXPECT_GT(misses.twoProbe, 100u);
}

// Texts where the probes of "ERR-QX7781" (Q, X, then the last 1) agree where the needle is not, searched
// with the misses kept: each rare probe alone, then the two, then all three, and every occurrence found in
// each, as a plain search finds them; the same misses with batches of 32 and of 64 starts (the narrow
// loop alone keeps no count).
TEST(NeedleTest, TheProbesJoinOneByOneAsTheyMissAndFindEveryOccurrence) {
  struct Case {
    const char* name;
    std::string_view filler;  // repeated between the occurrences
    std::size_t oneProbe;
    bool threeProbes;  // the two rarest missed too often as well
  };
  const Case kCases[] = {
      {"neither probe in the text", "plain words 0123 ", 0, false},
      {"the first alone in the text", "SQL query 42 ", 16, false},
      {"both, never side by side", "Q-X and X-Q ", 32, false},
      {"both side by side", "ERR-QX7780 QX9 ", 32, true},
  };
  const Needle needle(bytesOf("ERR-QX7781"), false);
  for (const VectorLevel level : levelsOfThisProcessor()) {
    if (level == VectorLevel::Sse2) continue;
    const LevelCap cap(level);
    for (const Case& c : kCases) {
      std::string text;
      for (int i = 0; text.size() < 40'000; ++i) {
        for (int k = 0; k < 1 + i % 37; ++k) text += c.filler;
        text += "ERR-QX7781";
      }
      std::vector<std::size_t> expected;
      for (std::size_t at = text.find("ERR-QX7781"); at != std::string::npos;
           at = text.find("ERR-QX7781", at + 1))
        expected.push_back(at);
      std::vector<std::size_t> found;
      Needle::Misses misses;
      for (std::optional<std::size_t> hit = needle.find(bytesOf(text), 0, misses); hit;
           hit = needle.find(bytesOf(text), *hit + 1, misses))
        found.push_back(*hit);
      const std::string what = std::string(c.name) + ", level " + std::to_string(static_cast<int>(level));
      EXPECT_EQ(found, expected) << what;
      EXPECT_EQ(misses.oneProbe, c.oneProbe) << what;
      EXPECT_EQ(misses.twoProbe >= 16, c.threeProbes) << what;
    }
  }
}

TEST(NeedleTest, EmptyNeedlesAndShortRangesFindNothing) {
  EXPECT_FALSE(Needle({}, false).find(bytesOf("abc")));
  EXPECT_FALSE(Needle(bytesOf("abcd"), false).find(bytesOf("abc")));
  EXPECT_EQ(Needle(bytesOf("\xC3\xA9"), true).find(bytesOf("x\xC3\x89\xC3\xA9")),
            3u);  // no case outside ASCII
}

}  // namespace
}  // namespace qv
