// Natural order made quickly must be the collator's order: keys made without the collator for ASCII
// names, the radix sort on their first bytes, and the few other names placed among them.

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "core/text/find/NaturalOrder.h"
#include "core/text/utf/Utf.h"
#include "workspace/explorer/AsciiNaturalKeys.h"
#include "workspace/explorer/NaturalNameKeys.h"

namespace qv {
namespace {

// Names where a key that is not the collator's would order differently.
std::vector<std::u16string> trickyNames() {
  std::vector<std::u16string> names = {
      u"",
      u"a",
      u"A",
      u"ab",
      u"aB",
      u"AB",
      u"a0",
      u"a00",
      u"a000",
      u"a1",
      u"a01",
      u"a001",
      u"a2",
      u"a9",
      u"a10",
      u"a010",
      u"a99",
      u"a100",
      u"1",
      u"01",
      u"0",
      u"10",
      u"1a",
      u"a1b",
      u"a1b2",
      u"a1b10",
      u"a-1",
      u"a_1",
      u"a.1",
      u"a 1",
      u"a~1",
      u"a!1",
      u"a,1",
      u"a+1",
      u"a=1",
      u"a@1",
      u"a^1",
      u"a`1",
      u"a 0",
      u"a-",
      u"a.",
      u"a.log",
      u"a.log.1",
      u"a.log.2",
      u"a.log.10",
      u"A.LOG.02",
      u"file-2024-01-05",
      u"file-2024-1-5",
      u"ch",
      u"h",
      u"cz",
      u"c",
      u"aa",
      u"z",
      u"i",
      u"I",
      u"y",
      u"v",
      u"w",
      u"th",
      u"dz",
      u"cs",
      u"ly",
      u"o",
      u"zz",
      u"x9y",
      u"x10y",
      u"x9Y",
  };
  // Digit runs longer than a 64-bit number, with and without leading zeros.
  const std::u16string big = u"12345678901234567890123456789012345678901234567890";
  names.push_back(u"n" + big);
  names.push_back(u"n" + big + u"0");
  names.push_back(u"n000" + big);
  names.push_back(u"n" + big.substr(0, big.size() - 1) + u"1");
  names.push_back(u"n" + std::u16string(AsciiNaturalKeys::kMaxDigitRun - 1, u'0') + u"7");
  names.push_back(u"n7");
  // Every printable character alone and between two letters.
  for (char16_t c = u' '; c <= u'~'; ++c) {
    names.push_back(std::u16string(1, c));
    names.push_back(u"k" + std::u16string(1, c) + u"m");
  }
  return names;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

int collatorSign(const icu::Collator& collator, std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator.compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                   static_cast<int32_t>(b.size()), status);
  EXPECT_TRUE(U_SUCCESS(status));
  return static_cast<int>(result);
}

std::string keyOf(const AsciiNaturalKeys& keys, std::u16string_view name) {
  std::string key(AsciiNaturalKeys::maxKeyLength(name.size()), '\0');
  const std::size_t length = keys.write(key.data(), name);
  EXPECT_NE(length, std::string::npos) << toUtf8(name);
  key.resize(length == std::string::npos ? 0 : length);
  return key;
}

// In every locale where the keys are made at all, each pair compares as the collator compares it;
// locales that contract or reorder ASCII letters ("ch" in Czech, "aa" in Danish) make none.
TEST(NaturalNameKeysTest, AsciiKeysCompareAsTheCollatorInEveryLocaleThatAllowsThem) {
  struct Case {
    const char* locale;
    bool usable;
  };
  const Case cases[] = {{"", true},
                        {"en_US", true},
                        {"de_DE", true},
                        {"fr_FR", true},
                        {"ru_RU", true},
                        {"ja_JP", true},
                        {"sv_SE", true},
                        {"cs_CZ", false},
                        {"da_DK", false},
                        {"hu_HU", false},
                        {"th_TH", false},
                        {"es@collation=traditional", false},
                        {"en_US_POSIX", false}};
  const std::vector<std::u16string> names = trickyNames();
  for (const Case& c : cases) {
    const std::unique_ptr<icu::Collator> collator = newNaturalCollator(icu::Locale(c.locale));
    ASSERT_NE(collator, nullptr) << c.locale;
    const AsciiNaturalKeys keys(*collator);
    EXPECT_EQ(keys.usable(), c.usable) << c.locale;
    if (!keys.usable()) {
      std::string out(8, '\0');
      EXPECT_EQ(keys.write(out.data(), std::u16string_view(u"a")), std::string::npos);
      continue;
    }
    std::vector<std::string> keyed;
    for (const std::u16string& name : names) keyed.push_back(keyOf(keys, name));
    for (std::size_t a = 0; a < names.size(); ++a) {
      for (std::size_t b = 0; b < names.size(); ++b) {
        ASSERT_EQ(sign(keyed[a].compare(keyed[b])), collatorSign(*collator, names[a], names[b]))
            << c.locale << ": \"" << toUtf8(names[a]) << "\" against \"" << toUtf8(names[b]) << "\"";
      }
    }
  }
}

TEST(NaturalNameKeysTest, NamesOutsidePrintableAsciiGetNoAsciiKey) {
  const std::unique_ptr<icu::Collator> collator = newNaturalCollator(icu::Locale::getRoot());
  ASSERT_NE(collator, nullptr);
  const AsciiNaturalKeys keys(*collator);
  ASSERT_TRUE(keys.usable());
  const std::u16string tooLong = u"n" + std::u16string(AsciiNaturalKeys::kMaxDigitRun + 1, u'1');
  for (const std::u16string_view name :
       {std::u16string_view(u"\u00e9t\u00e9"), std::u16string_view(u"tab\there"),
        std::u16string_view(u"del\u007f"), std::u16string_view(tooLong)}) {
    std::string out(AsciiNaturalKeys::maxKeyLength(name.size()), '\0');
    EXPECT_EQ(keys.write(out.data(), name), std::string::npos) << toUtf8(name);
  }
  // The same for the system's bytes: a byte of a UTF-8 sequence is no ASCII character.
  std::string out(16, '\0');
  EXPECT_EQ(keys.write(out.data(), std::string_view("\xc3\xa9t\xc3\xa9")), std::string::npos);
  EXPECT_EQ(keys.write(out.data(), std::string_view("ok-1.log")), keyOf(keys, u"ok-1.log").size());
}

std::vector<std::size_t> stableNaturalOrder(const std::vector<std::u16string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return naturalLess(names[a], names[b]); });
  return order;
}

std::vector<std::size_t> orderOfUtf16(const std::vector<std::u16string>& names) {
  return naturalOrderOf(std::vector<std::u16string_view>(names.begin(), names.end()));
}

std::vector<std::size_t> orderOfUtf8(const std::vector<std::u16string>& names) {
  std::vector<std::string> utf8;
  for (const std::u16string& name : names) utf8.push_back(toUtf8(name));
  return naturalOrderOf(std::vector<std::string_view>(utf8.begin(), utf8.end()));
}

// Random names of the shapes folders hold (shared prefixes longer than the sixteen bytes the sort looks
// at first, numbers with leading zeros, zero, case twins) and enough of them for the radix sort.
TEST(NaturalNameKeysTest, ALargeAsciiListSortsAsAStableNaturalSort) {
  std::mt19937 random(20261216);
  const std::vector<std::u16string> prefixes = {
      u"", u"app-", u"APP-", u"service.production.eu-west-1.node", u"service.production.eu-west-1.NODE",
      u"x"};
  const std::u16string alphabet = u"aAbZ09._- ~";
  std::vector<std::u16string> names;
  for (int i = 0; i < 3'000; ++i) {
    std::u16string name = prefixes[random() % prefixes.size()];
    const int parts = 1 + static_cast<int>(random() % 4);
    for (int p = 0; p < parts; ++p) {
      if (random() % 2 == 0) {
        name += std::u16string(random() % 3, u'0') + utf8ToUtf16(std::to_string(random() % 1'200));
      } else {
        for (int k = static_cast<int>(random() % 4); k >= 0; --k)
          name += alphabet[random() % alphabet.size()];
      }
    }
    names.push_back(name);
  }
  const std::vector<std::size_t> expected = stableNaturalOrder(names);
  EXPECT_EQ(orderOfUtf16(names), expected);
  EXPECT_EQ(orderOfUtf8(names), expected);
}

// A few names outside ASCII are collated and placed among the others; those the collator finds equal to
// an ASCII name (a full-width letter differs only in width) keep their place in the list.
TEST(NaturalNameKeysTest, AFewOtherNamesArePlacedAmongTheAsciiOnes) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 400; ++i) {
    names.push_back((i % 2 == 0 ? u"app-" : u"APP-") + utf8ToUtf16(std::to_string((i * 37) % 150)) + u".log");
  }
  const std::u16string others[] = {u"\u00e9t\u00e9-3.log", u"\u00c9T\u00c9-3.LOG",  u"\uff41pp-7.log",
                                   u"\u00e4pp-7.log",      u"app-\u0661\u0662.log", u"\u4e2d\u6587.log",
                                   u"z\u00fcrich",         u"app-\uff17.log"};
  for (std::size_t k = 0; k < std::size(others); ++k) names.insert(names.begin() + 40 * k + 3, others[k]);
  names.push_back(u"\uff41pp-7.log");         // after its equals
  names.insert(names.begin(), u"app-7.LOG");  // before them
  ASSERT_LT(std::size(others) * 16, names.size()) << "few enough to be placed";

  const std::vector<std::size_t> expected = stableNaturalOrder(names);
  EXPECT_EQ(orderOfUtf16(names), expected);
  EXPECT_EQ(orderOfUtf8(names), expected);
}

}  // namespace
}  // namespace qv
