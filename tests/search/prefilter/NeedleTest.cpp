#include "search/prefilter/Needle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace qv {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(NeedleTest, ProbesAreTheTwoRarestBytes) {
  struct Case {
    std::string_view needle;
    std::size_t probe1;
    std::size_t probe2;
  };
  const Case kCases[] = {
      {"x", 0, 0},
      {"error", 1, 4},    // the first r (193); no byte is strictly rarer than the last r
      {"Timeout", 2, 5},  // lowered: m (188), then u (189) replaces i (196), which replaced the last t
      {"jzq", 0, 2},      // all 0: the earliest, then the last stays
  };
  for (const auto& c : kCases) {
    Needle needle(bytesOf(c.needle), true);
    EXPECT_EQ(needle.probe1(), c.probe1) << c.needle;
    EXPECT_EQ(needle.probe2(), c.probe2) << c.needle;
  }
}

// The 16- and 32-wide probe searches against std::search on random text with few letters, so that probes
// agree often and candidates must be verified.
TEST(NeedleTest, FindAgreesWithAPlainSearch) {
  std::mt19937 random(11);
  const std::string alphabet = "abAB e-";
  for (int round = 0; round < 2'000; ++round) {
    std::string text(random() % 300, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    std::string needle(1 + random() % 5, ' ');
    for (char& c : needle) c = alphabet[random() % alphabet.size()];
    const bool ignoreCase = random() % 2 == 0;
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

TEST(NeedleTest, EmptyNeedlesAndShortRangesFindNothing) {
  EXPECT_FALSE(Needle({}, false).find(bytesOf("abc")));
  EXPECT_FALSE(Needle(bytesOf("abcd"), false).find(bytesOf("abc")));
  EXPECT_EQ(Needle(bytesOf("\xC3\xA9"), true).find(bytesOf("x\xC3\x89\xC3\xA9")),
            3u);  // no case outside ASCII
}

}  // namespace
}  // namespace qv
