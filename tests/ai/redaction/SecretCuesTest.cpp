#include "ai/redaction/SecretCues.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "ai/redaction/SecretNames.h"
#include "support/VectorLevelCap.h"

namespace qv {
namespace {

// Each cue by the pieces a text holds as names are compared (case and inner separators dropped): pieces
// that share their first letters are told apart, a piece cut short or at the text's end counts as it is.
TEST(SecretCuesTest, EachCueIsFoundByItsOwnPiecesOnly) {
  const std::u16string_view programs[] = {u"mysql", u"sshpass", u"curl", u"net"};
  const SecretCueFinder finder(programs);
  struct Case {
    std::u16string_view text;
    bool names;
    bool commands;
    bool privateLines;
  };
  const Case cases[] = {
      {u"", false, false, false},
      {u"cache miss for user 42", false, false, false},
      {u"sessio seCre si", false, false, false},
      {u"the SESSION opened", true, false, false},
      {u"x-api-KEY", true, false, false},
      {u"pass_word", true, false, false},
      {u"s.e.c.r.e.t", true, false, false},
      {u"ends in sig", true, false, false},
      {u"run mysql -u root", false, true, false},
      {u"ssh-pass -p x", true, true, false},  // "pass" is a name's piece too
      {u"Private-Lines: 4", false, false, true},
      {u"curl token Private", true, true, true},
      {u"ne", false, false, false},
  };
  for (const Case& c : cases) {
    const SecretCues cues = finder.find(c.text);
    EXPECT_EQ(cues.names, c.names) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(cues.commands, c.commands) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(cues.privateLines, c.privateLines) << std::string(c.text.begin(), c.text.end());
  }
}

// A piece at every place of the first three 64-place steps, alone in a text of units that start no
// piece and after units that start some but not this one ("pa" of "pass" before "ssh"): each step's
// places are filtered in two halves of 32, and a place whose second unit lies in the next half or the
// next step is still found. Both ways: filtered, and looked up place by place.
TEST(SecretCuesTest, APieceIsFoundAtEveryPlaceOfAStep) {
  const std::u16string_view programs[] = {u"sshpass", u"7z"};
  const SecretCueFinder finder(programs);
  struct Case {
    std::u16string_view filler;
    std::u16string_view piece;
    bool names;
    bool commands;
  };
  const Case cases[] = {
      {u"g", u"token", true, false},
      {u"g", u"7Z", false, true},
      {u"pa", u"ssh-pass", true, true},
      {u"se", u"sig", true, false},
  };
  for (const VectorLevel level : {VectorLevel::Avx512, VectorLevel::Sse2}) {
    const VectorLevel before = capVectorLevel(level);
    for (const Case& c : cases) {
      for (std::size_t place = 0; place < 3 * 64; ++place) {
        std::u16string text;
        while (text.size() < place) text += c.filler;
        text.resize(place);
        text += c.piece;
        const SecretCues cues = finder.find(text);
        EXPECT_EQ(cues.names, c.names) << place << ' ' << std::string(c.piece.begin(), c.piece.end());
        EXPECT_EQ(cues.commands, c.commands) << place << ' ' << std::string(c.piece.begin(), c.piece.end());
        const SecretCues none = finder.find(text.substr(0, place));
        EXPECT_FALSE(none.names || none.commands || none.privateLines) << place;
      }
    }
    capVectorLevel(before);
  }
}

// The finder against the plain reading of what it looks for: every text folded unit by unit, then each
// piece looked for anywhere in it. Random texts of pieces, their fragments, separators, cases and units
// outside ASCII (full-width letters, a zero-width space) put pieces across every place of the eight-unit
// and 64-place steps the finder takes.
TEST(SecretCuesTest, RandomTextsGiveTheCuesOfThePlainReading) {
  const std::u16string_view programs[] = {u"mysql", u"sshpass", u"curl", u"net", u"7z", u"redis-cli"};
  const SecretCueFinder finder(programs);
  const auto fold = [](std::u16string_view text) {
    std::string folded;
    for (const char16_t c : text) {
      if (isInvisibleUnit(c)) continue;
      const char16_t unit = foldedNameUnit(c);
      if (unit == u'_' || unit == u'-' || unit == u'.' || unit == 0) continue;
      folded += unit < 0x80 ? static_cast<char>(unit) : ' ';
    }
    return folded;
  };
  const auto holdsAny = [&](const std::string& folded, auto pieces) {
    for (const std::u16string_view piece : pieces) {
      const std::string wanted = fold(piece);
      if (wanted.size() >= 2 && folded.find(wanted) != std::string::npos) return true;
    }
    return false;
  };
  const std::u16string_view parts[] = {u"pass",   u"to", u"ken",   u"SEC", u"ret",    u"_",      u"-",
                                       u".",      u" ",  u"k",     u"ey",  u"au",     u"th",     u"my",
                                       u"sql",    u"7",  u"z",     u"Z",   u"Priv",   u"ate",    u"ne",
                                       u"t",      u"re", u"dis",   u"cli", u"\uFF50", u"\uFF57", u"\u200B",
                                       u"\u00E9", u"x",  u"08:00", u"=",   u"Curl",   u"si",     u"g"};
  std::uint64_t state = 42;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  // Both ways of folding eight ASCII units with some to drop: by a byte shuffle, and unit by unit.
  for (const VectorLevel level : {VectorLevel::Avx512, VectorLevel::Sse2}) {
    const VectorLevel before = capVectorLevel(level);
    for (int round = 0; round < 20'000; ++round) {
      std::u16string text;
      const std::size_t count = next() % 40;
      for (std::size_t i = 0; i < count; ++i) text += parts[next() % std::size(parts)];
      const std::string folded = fold(text);
      const SecretCues cues = finder.find(text);
      const std::string shown(folded);
      EXPECT_EQ(cues.names, holdsAny(folded, secretNamePieces())) << shown;
      EXPECT_EQ(cues.commands, holdsAny(folded, std::span<const std::u16string_view>(programs))) << shown;
      const std::u16string_view privateLines[] = {u"private"};
      EXPECT_EQ(cues.privateLines, holdsAny(folded, std::span<const std::u16string_view>(privateLines)))
          << shown;
      if (HasFailure()) break;
    }
    capVectorLevel(before);
  }
}

}  // namespace
}  // namespace qv
