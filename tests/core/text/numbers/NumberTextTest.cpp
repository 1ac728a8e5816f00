/*
 * Checks writing and reading of whole numbers and byte sizes, mainly at the edges: zero, rounding
 * borders and the largest 64-bit value. Readers must refuse what does not fit rather than wrap
 * around, and writers must show the largest value correctly. Sizes use steps of 1024 in both
 * directions, but the display text is not meant to be read back: it has a blank before the unit,
 * which the parser refuses.
 */
#include "core/text/numbers/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(NumberTextTest, AppendDecimalPadsToItsMinimumAndKeepsWhatWasThere) {
  struct Case {
    std::uint64_t value;
    std::size_t minDigits;
    std::u16string_view text;
  };
  // The second number is a minimum and not a width: 1234 with 2 keeps its four digits, and 0 with
  // 0 still prints one. The padding may exceed the twenty digits a 64-bit value can have.
  constexpr Case kCases[] = {
      {0, 0, u"0"},
      {7, 3, u"007"},
      {1234, 2, u"1234"},
      {1000, 4, u"1000"},
      {18446744073709551615ull, 0, u"18446744073709551615"},
      {5, 25, u"0000000000000000000000005"},
  };
  for (const auto& c : kCases) {
    std::u16string out = u"x=";
    appendDecimal(out, c.value, c.minDigits);
    EXPECT_EQ(out, u"x=" + std::u16string(c.text)) << c.value;
  }
}

TEST(NumberTextTest, FormatThousands) {
  EXPECT_EQ(formatThousands(0), u"0");
  EXPECT_EQ(formatThousands(999), u"999");
  EXPECT_EQ(formatThousands(1000), u"1,000");
  EXPECT_EQ(formatThousands(1234567), u"1,234,567");
  EXPECT_EQ(formatThousands(UINT64_MAX), u"18,446,744,073,709,551,615");
}

TEST(NumberTextTest, ParseDecimalRejectsOverflowAndStrayCharacters) {
  EXPECT_EQ(parseDecimalU64(u"0"), 0u);
  EXPECT_EQ(parseDecimalU64(u"18446744073709551615"), UINT64_MAX);
  // The first is one more than the largest value. Signs and blanks are refused as well, so callers
  // have to trim beforehand.
  for (std::u16string_view bad : {u"18446744073709551616", u"", u"12a", u" 12", u"-1", u"+1"}) {
    EXPECT_FALSE(parseDecimalU64(bad)) << toUtf8(bad);
  }
}

TEST(NumberTextTest, ReadDecimalDigitsAdvancesOverDigitsOnly) {
  std::size_t pos = 2;
  std::uint64_t value = 7;
  // The digits fill places 2 to 4, so the position ends at 5, on the "s", and the old value 7 is
  // replaced rather than extended.
  EXPECT_TRUE(readDecimalDigits(u"T=042s", pos, value));
  EXPECT_EQ(value, 42u);
  EXPECT_EQ(pos, 5u);
  EXPECT_FALSE(readDecimalDigits(u"T=042s", pos, value));  // no digit at "s"
  pos = 0;
  // Twenty nines exceed the 64-bit range, which counts as a failure just as a missing digit does.
  EXPECT_FALSE(readDecimalDigits(u"99999999999999999999", pos, value));

  std::uint64_t v = UINT64_MAX / 10;
  // The largest value ends in 5, so adding 5 reaches it exactly and 6 would overflow; then the old
  // value must stay untouched.
  EXPECT_TRUE(multiplyAdd(v, 10, 5));
  EXPECT_EQ(v, UINT64_MAX);
  v = UINT64_MAX / 10;
  EXPECT_FALSE(multiplyAdd(v, 10, 6));
  EXPECT_EQ(v, UINT64_MAX / 10);
  // A factor of 0 discards the old value. An overflow check that divides by the factor has to
  // leave this case out.
  EXPECT_TRUE(multiplyAdd(v, 0, 3));
  EXPECT_EQ(v, 3u);
}

TEST(SizeTextTest, FormatByteSize) {
  struct Case {
    std::uint64_t bytes;
    std::u16string_view text;
  };
  // From KB on three significant digits are shown: 1.50, 10.0, 100. PB is the last unit, so 2^60
  // bytes stay 1024 PB and do not move up.
  const Case cases[] = {
      {0, u"0 B"},
      {1023, u"1023 B"},
      {1024, u"1.00 KB"},
      {1536, u"1.50 KB"},
      {10'240, u"10.0 KB"},
      {102'400, u"100 KB"},
      {150ull << 20, u"150 MB"},
      {5ull << 30, u"5.00 GB"},
      {1ull << 60, u"1024 PB"},
      {UINT64_MAX, u"16384 PB"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatByteSize(c.bytes), c.text) << c.bytes;
}

TEST(SizeTextTest, FormatMebibytesRoundsToTheNearestTenth) {
  constexpr std::uint64_t kMebi = 1'048'576;
  const struct {
    std::uint64_t bytes;
    // Half a tenth is a twentieth of a MiB, so the two rows around it fall to either side of the
    // rounding border. At the largest value, adding that half first would wrap around in 64 bits.
    const char* text;
  } cases[] = {
      {0, "0.0 MiB"},
      {kMebi / 20 - 1, "0.0 MiB"},
      {kMebi / 20 + 1, "0.1 MiB"},
      {5 * kMebi, "5.0 MiB"},
      {5 * kMebi + kMebi * 19 / 20 + 1, "6.0 MiB"},  // 5.95: a truncation said 5.9
      {5 * kMebi + kMebi * 3 / 4, "5.8 MiB"},        // 5.75, half up
      {std::numeric_limits<std::uint64_t>::max(), "17592186044416.0 MiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf8(formatMebibytes(c.bytes)), c.text) << c.bytes;
}

TEST(SizeTextTest, ParseByteSize) {
  struct Case {
    std::u16string_view text;
    std::optional<std::uint64_t> bytes;
  };
  // Units ignore case, and k, KB and KiB all mean 1024. A fraction is cut down to whole bytes:
  // .999 KB is 1022.976 and adds 1022, and 1.5 without a unit is 1. The whole part must be
  // computed in integers, because 2^54 - 1 does not fit a double exactly. 16777216t is 2^24 times
  // 2^40, one more than fits.
  const Case cases[] = {
      {u"512", 512},
      {u"512b", 512},
      {u"16KiB", 16'384},
      {u"16k", 16'384},
      {u"2GB", 2'147'483'648},
      {u"3mib", 3 * 1'048'576},
      {u"1T", 1'099'511'627'776},
      {u"1.5MB", 1'572'864},
      {u"0.5k", 512},
      {u"2.25gib", 2'415'919'104},
      {u"1.5", 1},
      {u"1.", std::nullopt},
      {u".5MB", std::nullopt},
      {u"1.5.1MB", std::nullopt},
      {u"18014398509481983.999kb", 18'014'398'509'481'983ull * 1024 + 1022},
      {u"18446744073709551615.5", 18'446'744'073'709'551'615ull},
      {u"18014398509481983kb", 18'014'398'509'481'983ull * 1024},  // 2^54 - 1 KiB still fits
      {u"18014398509481984kb", std::nullopt},
      {u"16777216t", std::nullopt},
      {u"16 KB", std::nullopt},
      {u"1x", std::nullopt},
      {u"kb", std::nullopt},
      {u"1pb", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseByteSize(c.text), c.bytes) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
