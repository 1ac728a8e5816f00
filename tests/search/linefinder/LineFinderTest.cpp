#include "search/linefinder/LineFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/file/HeldPrefixSource.h"
#include "support/VectorLevelCap.h"
#include "support/search/PieceEdgeLines.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

struct Search {
  std::u16string_view text;
  bool regex = false;
  bool matchCase = false;
  bool wrap = true;
  SearchDirection direction = SearchDirection::next;
  std::uint64_t start = 0;
};

LineFinder::Params paramsOf(const Search& s, std::uint64_t end, TextEncoding encoding = {}) {
  LineFinder::Params params;
  params.query.text = s.text;
  params.query.regex = s.regex;
  params.query.matchCase = s.matchCase;
  params.query.wrap = s.wrap;
  params.direction = s.direction;
  params.start = s.start;
  params.end = end;
  params.encoding = encoding;
  return params;
}

// Steps until the search ends: "found [b,e)" with " wrapped" when it wrapped, or the final state's name.
std::string stepToEnd(LineFinder& finder, std::uint64_t budget = 4'096) {
  while (finder.step(budget) == FinderState::ready) {
  }
  switch (finder.state()) {
    case FinderState::found:
      return "found [" + std::to_string(finder.matchBegin()) + "," + std::to_string(finder.matchEnd()) + ")" +
             (finder.wrapped() ? " wrapped" : "");
    case FinderState::exhausted:
      return "exhausted";
    case FinderState::cancelled:
      return "cancelled";
    case FinderState::failed:
      return "failed: " + toUtf8(finder.errorText());
    case FinderState::waiting:
      return "waiting";
    case FinderState::ready:
      break;
  }
  return "ready";
}

std::string runToEnd(LineFinder& finder, std::uint64_t budget = 4'096) {
  finder.prepare();
  return stepToEnd(finder, budget);
}

TEST(LineFinderTest, FindsInBothDirectionsAndWraps) {
  const std::string data = "abc foo xyz foo\nbar\n\xC3\xA9t\xC3\xA9 FOO\n";  // the last line starts at 20
  using D = SearchDirection;
  struct Case {
    Search search;
    std::string expected;
  };
  const Case kCases[] = {
      // From the middle of a line, nothing that begins before the start in that line...
      {{u"foo", false, true, true, D::next, 5}, "found [12,15)"},
      {{u"fo+", true, true, true, D::next, 5}, "found [12,15)"},
      // ... until the search has wrapped.
      {{u"abc", false, true, true, D::next, 2}, "found [0,3) wrapped"},
      {{u"a.c", true, true, true, D::next, 2}, "found [0,3) wrapped"},
      {{u"abc", false, true, false, D::next, 2}, "exhausted"},
      {{u"foo", false, false, true, D::next, 13}, "found [26,29)"},           // ignoring case, in byte mode
      {{u"\u00C9T\u00C9", false, false, true, D::next, 0}, "found [20,25)"},  // matcher mode, bytes mapped
      {{u"foo", false, true, true, D::previous, 15}, "found [12,15)"},
      {{u"foo", false, true, true, D::previous, 14}, "found [12,15)"},  // may end after the start
      {{u"fo+", true, true, true, D::previous, 14}, "found [12,15)"},
      {{u"foo", false, true, true, D::previous, 12}, "found [4,7)"},
      // A backward search from the data start wraps at once, or ends.
      {{u"foo", false, false, true, D::previous, 0}, "found [26,29) wrapped"},
      {{u"fo+", true, false, true, D::previous, 0}, "found [26,29) wrapped"},
      {{u"foo", false, true, false, D::previous, 0}, "exhausted"},
      {{u"bar", false, true, true, D::previous, 3}, "found [16,19) wrapped"},
      {{u"ba.", true, true, true, D::previous, 3}, "found [16,19) wrapped"},
      {{u"nothing", false, true, true, D::next, 9}, "exhausted"},
      {{u"", false, true, true, D::next, 0}, "failed: Empty search text"},
      {{u"(x", true, true, true, D::next, 0},
       "failed: Invalid regular expression at position 2: missing closing parenthesis"},
  };
  for (const auto& c : kCases) {
    MemorySource source(data);
    LineFinder finder(source, paramsOf(c.search, data.size()));
    EXPECT_EQ(runToEnd(finder), c.expected) << toUtf8(c.search.text) << " from " << c.search.start;
  }
}

TEST(LineFinderTest, ModeFollowsWhetherTheTextCanBeSoughtInBytes) {
  struct Case {
    Search search;
    TextEncoding encoding;
    bool byteMode;
  };
  const Case kCases[] = {
      {{u"ERROR"}, {EncodingKind::Utf16Le}, true},
      {{u"\u00E9t\u00E9"}, {}, false},  // without case outside ASCII
      {{u"\u00E9t\u00E9", false, true}, {}, true},
      {{u"\u0141", false, true}, {EncodingKind::CodePage, 1252}, false},  // not in the code page
      {{u"err", true}, {}, false},
  };
  for (const auto& c : kCases) {
    MemorySource source("x");
    LineFinder finder(source, paramsOf(c.search, 1, c.encoding));
    finder.prepare();
    EXPECT_EQ(finder.byteMode(), c.byteMode) << toUtf8(c.search.text);
  }
}

TEST(LineFinderTest, Utf16BytesAreMatchedOnUnitBoundariesOnly) {
  // The bytes of "ab" (61 00 62 00) also appear at an odd offset, across the units.
  std::string data = "\xFF\xFE";
  for (char16_t c : std::u16string(u"\u6141\u6200\u2000\nx ERROR y\n")) {
    data.push_back(static_cast<char>(c & 0xFF));
    data.push_back(static_cast<char>(c >> 8));
  }
  TextEncoding utf16{EncodingKind::Utf16Le, 0, true};
  {
    MemorySource source(data);
    LineFinder finder(source, paramsOf({u"error", false, false}, data.size(), utf16));
    EXPECT_EQ(runToEnd(finder), "found [14,24)");
  }
  MemorySource source(data);
  LineFinder finder(source, paramsOf({u"ab", false, true, false}, data.size(), utf16));
  EXPECT_EQ(runToEnd(finder), "exhausted");
}

TEST(LineFinderTest, ANeedleAcrossTwoWindowsIsFound) {
  std::string data(3 << 20, 'x');
  data.replace((1 << 20) - 3, 6, "needle");
  MemorySource source(data);
  LineFinder finder(source, paramsOf({u"needle", false, true}, data.size()));
  EXPECT_EQ(runToEnd(finder, 1 << 20), "found [1048573,1048579)");
  MemorySource back(data);
  LineFinder backward(
      back, paramsOf({u"needle", false, true, true, SearchDirection::previous, data.size()}, data.size()));
  EXPECT_EQ(runToEnd(backward, 1 << 20), "found [1048573,1048579)");
}

// Byte mode reads pieces of at most the block size: with tiny blocks many occurrences lie across two
// pieces, and each must still be found once, in order, whether the pieces are copied from the source or
// searched where a held prefix of it lies (up to any place, a piece across its end copied).
TEST(LineFinderTest, ByteModeFindsEveryOccurrenceAcrossBlocks) {
  std::mt19937 random(5);
  const std::string alphabet = "abAB\n";
  for (int round = 0; round < 300; ++round) {
    std::string data(random() % 400, ' ');
    for (char& c : data) c = alphabet[random() % alphabet.size()];
    std::string needle(1 + random() % 6, ' ');
    for (char& c : needle) c = alphabet[random() % 4];
    const bool matchCase = random() % 2 == 0;
    std::vector<std::uint64_t> expected;
    auto equal = [&](char a, char b) { return matchCase ? a == b : std::tolower(a) == std::tolower(b); };
    // A search continued after a match goes on from the match's end.
    for (auto it = std::search(data.begin(), data.end(), needle.begin(), needle.end(), equal);
         it != data.end(); it = std::search(it + static_cast<std::ptrdiff_t>(needle.size()), data.end(),
                                            needle.begin(), needle.end(), equal)) {
      expected.push_back(static_cast<std::uint64_t>(it - data.begin()));
    }
    MemorySource file(data);
    const std::size_t heldLength = random() % (data.size() + 1);
    auto copy = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(heldLength, 1));
    std::copy_n(data.begin(), heldLength, copy.get());
    const std::span<const std::uint8_t> prefix(copy.get(), heldLength);
    HeldPrefixSource held(std::move(copy), prefix, file);
    LineFinder::Params params = paramsOf({asciiToUtf16(needle), false, matchCase, false}, data.size());
    params.blockSize = 16 + 2 * (random() % 8);
    for (ByteSource* source : {static_cast<ByteSource*>(&file), static_cast<ByteSource*>(&held)}) {
      LineFinder finder(*source, params);
      std::vector<std::uint64_t> begins;
      finder.prepare();
      while (finder.step(4'096) != FinderState::exhausted) {
        ASSERT_EQ(finder.state(), FinderState::found);
        begins.push_back(finder.matchBegin());
        finder.continueAfterMatch();
      }
      EXPECT_EQ(begins, expected) << "'" << needle << "' in '" << data << "' blocks of " << params.blockSize
                                  << (source == &held ? ", " + std::to_string(heldLength) + " held" : "");
    }
  }
}

TEST(LineFinderTest, ContinuingAfterAMatchFindsEachOccurrenceOnce) {
  const std::string data = "aaa foo\nfoofoo\n";
  for (bool regex : {false, true}) {
    MemorySource source(data);
    LineFinder finder(source, paramsOf({u"foo", regex, true, false}, data.size()));
    std::vector<std::uint64_t> begins;
    finder.prepare();
    while (finder.step(4'096) == FinderState::found) {
      begins.push_back(finder.matchBegin());
      finder.continueAfterMatch();
    }
    EXPECT_EQ(finder.state(), FinderState::exhausted);
    EXPECT_EQ(begins, (std::vector<std::uint64_t>{4, 8, 11})) << (regex ? "matcher mode" : "byte mode");
  }
}

// A field condition met by a blank line, or by an empty value at a line's end, gives an empty match.
// Each such line is found once, forward and backward, and a count ends.
TEST(LineFinderTest, EmptyMatchesAreSteppedPast) {
  // Blank lines at 21 and 28; "warn," at 22 has an empty msg at its end.
  const std::string data = "level,msg\nerror,disk\n\nwarn,\n\ninfo,ok\n";
  auto csv = makeSharedFormatContext(makeFormatContext(kFormatCsv, utf8ToUtf16(data), {}));
  const auto paramsWith = [&](std::u16string_view condition, SearchDirection direction, std::uint64_t start,
                              bool wrap) {
    LineFinder::Params params = paramsOf({condition, false, false, wrap, direction, start}, data.size());
    params.query.fieldCondition = true;
    params.format = csv;
    return params;
  };
  const struct {
    std::u16string_view condition;
    std::vector<std::string> counted;
  } kCounts[] = {
      // The match spans the line break, so that a find from its end goes on at the next line.
      {u"msg missing", {"21-22", "28-29"}},
      {u"msg = \"\"", {"27-28"}},
  };
  for (const auto& c : kCounts) {
    MemorySource source(data);
    LineFinder count(source, paramsWith(c.condition, SearchDirection::next, 0, false));
    std::vector<std::string> found;
    count.prepare();
    while (count.step(4'096) == FinderState::found && found.size() < 10) {
      found.push_back(std::to_string(count.matchBegin()) + "-" + std::to_string(count.matchEnd()));
      count.continueAfterMatch();
    }
    EXPECT_EQ(count.state(), FinderState::exhausted) << toUtf8(c.condition);
    EXPECT_EQ(found, c.counted) << toUtf8(c.condition);
  }
  // Find Next from the end of each match, Find Previous from its start.
  const struct {
    SearchDirection direction;
    std::uint64_t start;
    std::string expected;
  } kCases[] = {
      {SearchDirection::next, 0, "found [21,22)"},
      {SearchDirection::next, 22, "found [28,29)"},
      {SearchDirection::next, 29, "found [21,22) wrapped"},
      {SearchDirection::previous, 28, "found [21,22)"},
      {SearchDirection::previous, 21, "found [28,29) wrapped"},
      {SearchDirection::previous, 29, "found [28,29)"},
  };
  for (const auto& c : kCases) {
    MemorySource source(data);
    LineFinder finder(source, paramsWith(u"msg missing", c.direction, c.start, true));
    EXPECT_EQ(runToEnd(finder), c.expected) << int(c.direction) << " from " << c.start;
  }
}

// A case-sensitive regular expression passes over lines without its literal prefix (or another literal
// it needs) in their bytes: it finds what a literal search finds, counts every line, and wraps.
TEST(LineFinderTest, ARegexWithALiteralPrefixFindsWhatTheLiteralFinds) {
  std::string data;
  std::vector<std::uint64_t> expected;
  for (int i = 0; i < 3'000; ++i) {
    if (i % 97 == 5) {
      data += "x needle" + std::to_string(i % 10) + " y ";
      expected.push_back(data.size() - 10);
    }
    data += i % 500 == 7 ? std::string(40'000, 'n') : "line " + std::to_string(i);
    data += i % 3 == 0 ? "\r\n" : "\n";
  }
  // The same with a literal inside the expression instead of a prefix.
  for (std::u16string_view pattern : {u"needle[0-9] ", u".eedle[0-9] "}) {
    MemorySource source(data);
    LineFinder count(source, paramsOf({pattern, true, true, false}, data.size()));
    std::vector<std::uint64_t> begins;
    count.prepare();
    while (count.step(64 << 10) == FinderState::found) {
      begins.push_back(count.matchBegin());
      count.continueAfterMatch();
    }
    EXPECT_EQ(count.state(), FinderState::exhausted) << toUtf8(pattern);
    EXPECT_EQ(begins, expected) << toUtf8(pattern);
    EXPECT_EQ(count.linesTested(), 3'000u) << toUtf8(pattern);
    EXPECT_EQ(count.bytesExamined(), data.size()) << toUtf8(pattern);
  }

  const std::uint64_t last = expected.back();
  MemorySource again(data);
  LineFinder wrapping(
      again, paramsOf({u"needle[0-9] ", true, true, true, SearchDirection::next, last + 1}, data.size()));
  EXPECT_EQ(runToEnd(wrapping),
            "found [" + std::to_string(expected[0]) + "," + std::to_string(expected[0] + 8) + ") wrapped");
  MemorySource once(data);
  LineFinder onlyOne(once,
                     paramsOf({u"needle[0-9] ", true, true, true, SearchDirection::next, last}, data.size()));
  EXPECT_EQ(runToEnd(onlyOne), "found [" + std::to_string(last) + "," + std::to_string(last + 8) + ")");
}

// The literals are sought through bytes read a piece at a time: lines across the pieces' ends (a CR LF
// split between two among them), a line longer than a piece, a line cut at the limit and lines that hold
// one literal but not the other find and count what the line-by-line test finds, from any start and
// wrapping around.
TEST(LineFinderTest, ARegexWithLiteralsFindsWhatTheLineByLineTestFinds) {
  std::mt19937 random(54);
  std::string data;
  for (int i = 0; data.size() < 800'000; ++i) {
    const int kind = static_cast<int>(random() % 40);
    if (i == 3'000) {
      data += std::string(300'000, 'k') + " ERROR timeout after 7ms";
    } else if (kind == 0) {
      data += "ERROR x timeout after " + std::to_string(random() % 1000) + "ms";
    } else if (kind == 1) {
      data += "ERROR only";
    } else if (kind == 2) {
      data += "WARN timeout after 12ms";
    } else if (kind == 3) {
      data += std::string(20'000, 'c');
    } else {
      data += "line " + std::to_string(i);
    }
    data += random() % 5 == 0 ? "\r\n" : random() % 7 == 0 ? "\r" : "\n";
  }
  data += "ERROR last timeout after 1ms";
  std::uint64_t lineLimit = 16'384;
  const auto every = [&](bool matchCase, std::uint64_t start, bool wrap) {
    MemorySource source(data);
    // Without matching case the expression has no literals to seek: each line is tested in turn.
    LineFinder::Params params = paramsOf(
        {u"ERROR.*timeout after [0-9]+ms", true, matchCase, wrap, SearchDirection::next, start}, data.size());
    params.lineLimit = lineLimit;
    LineFinder finder(source, params);
    std::vector<std::string> found;
    finder.prepare();
    while (finder.step(100'000) != FinderState::exhausted) {
      if (finder.state() != FinderState::ready && finder.state() != FinderState::found) {
        found.push_back("state " + std::to_string(int(finder.state())));
        break;
      }
      if (finder.state() == FinderState::found) {
        found.push_back(std::to_string(finder.matchBegin()) + "-" + std::to_string(finder.matchEnd()));
        if (wrap) break;
        finder.continueAfterMatch();
      }
    }
    found.push_back(std::to_string(finder.linesTested()) + " lines " +
                    std::to_string(finder.bytesExamined()));
    return found;
  };
  // A limit that cuts the long lines, and one that keeps them whole.
  for (std::uint64_t limit : {std::uint64_t{16'384}, std::uint64_t{1} << 20}) {
    lineLimit = limit;
    const std::vector<std::string> all = every(false, 0, false);
    EXPECT_GT(all.size(), 20u);
    EXPECT_EQ(every(true, 0, false), all) << limit;
    for (std::uint64_t start : {std::uint64_t{1}, data.size() / 3, data.size() - 5}) {
      EXPECT_EQ(every(true, start, false), every(false, start, false)) << limit << " from " << start;
      EXPECT_EQ(every(true, start, true), every(false, start, true)) << limit << " from " << start;
    }
  }
}

TEST(LineFinderTest, ByteModeCountsTheLinesItPassesAsTheLineTestDoes) {
  std::string data;
  for (int i = 0; i < 3'000; ++i) {
    data += i % 701 == 5 ? "x needle y" : "line " + std::to_string(i);
    data += i % 3 == 0 ? "\r\n" : i % 5 == 0 ? "\r" : "\n";
  }
  const auto tested = [](const std::string& bytes, bool regex, TextEncoding encoding) {
    MemorySource source(bytes);
    LineFinder finder(source, paramsOf({u"needle", regex, true, false}, bytes.size(), encoding));
    finder.prepare();
    EXPECT_EQ(finder.byteMode(), !regex);
    // Step by step, as a search job does, until the data ends.
    for (int steps = 0; steps < 1'000 && finder.state() != FinderState::exhausted; ++steps) {
      if (finder.step(64 << 10) == FinderState::found) finder.continueAfterMatch();
    }
    EXPECT_EQ(finder.state(), FinderState::exhausted);
    return finder.linesTested();
  };
  for (const std::string& text : {data, data + "last line without an end", std::string("needle")}) {
    EXPECT_EQ(tested(text, false, {}), tested(text, true, {}));
  }
  EXPECT_EQ(tested(data, false, {}), 3'000u);
  std::string utf16 = "\xFF\xFE";
  for (const char c : data + "end") {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  EXPECT_EQ(tested(utf16, false, {EncodingKind::Utf16Le, 0, true}), 3'001u);
  // A CR as the last byte of one read, with an LF or another byte first in the next.
  for (const char* after : {"\n", "x"}) {
    std::string split;
    while (split.size() < (256u << 10) - 100) split += "some line\n";
    split.append((256u << 10) - 1 - split.size(), 'a');
    split += std::string("\r") + after + "tail\nneedle\n";
    EXPECT_EQ(tested(split, false, {}), tested(split, true, {})) << after;
  }
}

// Byte mode searches and counts the bytes it reads in pieces of 16 KiB. Whatever lies across a piece's
// edge (a CR LF pair, a needle, a needle ending or starting there) is found and counted as the line by
// line test finds and counts it, in one-byte and UTF-16 text, also when the search goes on after a hit
// just before the edge.
TEST(LineFinderTest, ByteModeFindsAndCountsAcrossItsPiecesEdges) {
  constexpr std::size_t kEdge = 16 << 10;
  struct EdgeCase {
    std::string_view before;  // ends at the edge
    std::string_view after;   // starts there
  };
  const EdgeCase cases[] = {{"\r", "\n"},     {"\r", "x"},        {"x\n", "\r\n"}, {"nee", "dle\n"},
                            {"\n", "needle"}, {"needle", "\r\n"}, {"needl", "e"},  {"needle", "needle"}};
  const auto utf16Of = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char c : text) {
      bytes.push_back(c);
      bytes.push_back('\0');
    }
    return bytes;
  };
  const auto walk = [](const std::string& bytes, bool regex, TextEncoding encoding) {
    MemorySource source(bytes);
    LineFinder finder(source, paramsOf({u"needle", regex, true, false}, bytes.size(), encoding));
    finder.prepare();
    std::string found;
    for (int steps = 0; steps < 10'000 && finder.state() != FinderState::exhausted; ++steps) {
      if (finder.step(64 << 10) != FinderState::found) continue;
      found += std::to_string(finder.matchBegin()) + " ";
      finder.continueAfterMatch();
    }
    return found + (finder.state() == FinderState::exhausted ? "" : "not ended ") +
           std::to_string(finder.linesTested()) + " lines";
  };
  for (const EdgeCase& c : cases) {
    for (const bool utf16 : {false, true}) {
      // In UTF-16 text the data starts after the two bytes of its mark, and a piece's edge lies one
      // piece after the data's start: half a piece of characters before it.
      std::string text;
      const std::size_t edge = utf16 ? kEdge / 2 : kEdge;
      while (text.size() + 12 < edge - c.before.size()) text += "some line\n";
      text.append(edge - c.before.size() - text.size(), 'a');
      text += std::string(c.before) + std::string(c.after) + "\nlast\rneedle";
      const std::string bytes = utf16 ? utf16Of(text) : text;
      const TextEncoding encoding = utf16 ? TextEncoding{EncodingKind::Utf16Le, 0, true} : TextEncoding{};
      EXPECT_EQ(walk(bytes, false, encoding), walk(bytes, true, encoding))
          << "'" << c.before << "|" << c.after << "'" << (utf16 ? " UTF-16" : "");
    }
  }
}

// Text whose lines end in LF alone has its line feeds counted by the byte search as it seeks; once a CR
// shows, the rest is counted exactly. Needles side by side, across and at the end of a read, right after
// a CR, and a lone CR or CR LF lines turning up late: hits and lines as the line test finds and counts
// them, with and without case, on every vector level; the counts handed on run on unbroken, add up to
// the lines, and each names the last line end in its bytes. A needle ending in a CR, whose LF comes next,
// ends one line there, not two.
TEST(LineFinderTest, ByteModeCountsWhileItSeeksOnEveryLevel) {
  constexpr std::size_t kRead = 256 << 10;
  const auto textOf = [](int variant) {
    std::string text;
    for (int i = 0; text.size() < 600'000; ++i) {
      const bool late = text.size() > 300'000;
      text += "line " + std::to_string(i) + " quo kka okk";
      text += variant == 1 && late && i % 1000 == 0 ? "\r" : variant == 2 && late ? "\r\n" : "\n";
    }
    for (const std::size_t place : {std::size_t{100}, std::size_t{131}, std::size_t{137}, std::size_t{4093},
                                    kRead - 3, kRead - 12, kRead + 40, 2 * kRead - 1, text.size() - 7}) {
      text.replace(place, 6, variant == 3 ? "QUOKKA" : "quokka");
    }
    if (variant == 1) text[kRead - 13] = '\r';  // just before a needle
    return text;
  };
  struct Walk {
    std::string found;
    std::uint64_t lines = 0;
    std::uint64_t handed = 0;
    bool unbroken = true;
    bool lastEndsNamed = true;
  };
  const auto walk = [](const std::string& bytes, std::u16string_view needle, bool regex, bool matchCase) {
    MemorySource source(bytes);
    LineFinder finder(source, paramsOf({needle, regex, matchCase, false}, bytes.size()));
    finder.prepare();
    Walk walked;
    std::uint64_t handedTo = 0;
    if (!regex) {
      EXPECT_TRUE(finder.handLineEnds([&](const LineFinder::LineEndCount& count) {
        walked.unbroken = walked.unbroken && count.from == handedTo;
        handedTo = count.to;
        walked.handed += count.lineEnds;
        const std::size_t last = bytes.find_last_of("\r\n", count.to - 1);
        const bool inCount = count.to > count.from && last != std::string::npos && last >= count.from;
        walked.lastEndsNamed = walked.lastEndsNamed && count.lastLineEnd == (inCount ? last + 1 : 0);
      }));
    }
    for (int steps = 0; steps < 10'000 && finder.state() != FinderState::exhausted; ++steps) {
      if (finder.step(64 << 10) != FinderState::found) continue;
      walked.found += std::to_string(finder.matchBegin()) + " ";
      finder.continueAfterMatch();
    }
    walked.lines = finder.linesTested();
    return walked;
  };
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (int variant = 0; variant < 4; ++variant) {
      const std::string text = textOf(variant);
      for (const bool matchCase : {true, false}) {
        const Walk bytes = walk(text, u"quokka", false, matchCase);
        const Walk lines = walk(text, u"quokka", true, matchCase);
        const std::string what = "level " + std::to_string(static_cast<int>(level)) + ", text " +
                                 std::to_string(variant) + (matchCase ? "" : ", ignoring case");
        EXPECT_EQ(bytes.found, lines.found) << what;
        EXPECT_EQ(bytes.lines, lines.lines) << what;
        EXPECT_EQ(bytes.handed, bytes.lines) << what;
        EXPECT_TRUE(bytes.unbroken) << what;
        EXPECT_TRUE(bytes.lastEndsNamed) << what;
      }
    }
    // "x\r" then an LF: one line end.
    std::string crNeedle;
    for (int i = 0; i < 20'000; ++i) crNeedle += i % 997 == 0 ? "ab x\r\n" : "ab c\n";
    const Walk walked = walk(crNeedle, u"x\r", false, true);
    EXPECT_EQ(walked.lines, 20'000u) << static_cast<int>(level);
    EXPECT_EQ(walked.handed, 20'000u) << static_cast<int>(level);
    EXPECT_EQ(std::count(walked.found.begin(), walked.found.end(), ' '), 21) << static_cast<int>(level);
  }
}

// A step's budget need not be a whole number of code units: a window that ended inside a unit left that
// unit to neither count, so that a UTF-16 LF cut by a window's end was not counted as a line.
TEST(LineFinderTest, Utf16LinesAreCountedWhateverTheStepsBudget) {
  std::string bytes = "\xFF\xFE";
  const std::string lines = [] {
    std::string text;
    while (text.size() < 60'000) text += "some line\n";
    return text + "needle\n";
  }();
  for (const char c : lines) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  for (const std::uint64_t budget : {4'097u, 4'099u, 5'001u, 65'536u}) {
    MemorySource source(bytes);
    LineFinder finder(
        source, paramsOf({u"needle", false, true, false}, bytes.size(), {EncodingKind::Utf16Le, 0, true}));
    finder.prepare();
    std::uint64_t found = 0;
    for (int steps = 0; steps < 100'000 && finder.state() != FinderState::exhausted; ++steps) {
      if (finder.step(budget) != FinderState::found) continue;
      ++found;
      finder.continueAfterMatch();
    }
    EXPECT_EQ(found, 1u) << budget;
    EXPECT_EQ(finder.linesTested(), 6'001u) << budget;
  }
}

TEST(LineFinderTest, ALineCutIntoPiecesIsTestedOnce) {
  const std::string data = "short\n" + std::string(100, 'a') + "\nend";
  MemorySource source(data);
  LineFinder::Params params = paramsOf({u"z+", true, true, false}, data.size());
  params.lineLimit = 16;
  LineFinder finder(source, params);
  EXPECT_EQ(runToEnd(finder), "exhausted");
  EXPECT_EQ(finder.linesTested(), 3u);
  EXPECT_EQ(finder.bytesExamined(), data.size());
}

TEST(LineFinderTest, ARegexSeesTheWholeLineAtAPiecesEdge) {
  constexpr std::uint64_t kPiece = test::kPieceEdgeLimit;
  for (const test::PieceEdgeCase& c : test::pieceEdgeCases()) {
    const std::string& data = c.data;
    const std::string label = toUtf8(c.pattern);
    const std::vector<std::uint64_t> expected = test::wholeLineMatches(data, c.pattern);
    MemorySource source(data);
    LineFinder forward(source, paramsOf({c.pattern, true, true, false}, data.size()));
    std::vector<std::uint64_t> found;
    forward.prepare();
    while (stepToEnd(forward).starts_with("found")) {
      found.push_back(forward.matchBegin());
      forward.continueAfterMatch();
    }
    EXPECT_EQ(forward.state(), FinderState::exhausted) << label;
    EXPECT_EQ(found, expected) << label;
    EXPECT_EQ(forward.linesTested(), 3u) << label;
    // Backwards from the end, the last match; from a start inside the long line, the first after it.
    LineFinder backward(
        source,
        paramsOf({c.pattern, true, true, false, SearchDirection::previous, data.size()}, data.size()));
    const std::string last = runToEnd(backward);
    if (expected.empty()) {
      EXPECT_EQ(last, "exhausted") << label;
    } else {
      EXPECT_EQ(backward.matchBegin(), expected.back()) << label;
    }
    const std::uint64_t inside = kPiece + 3;
    LineFinder later(source,
                     paramsOf({c.pattern, true, true, false, SearchDirection::next, inside}, data.size()));
    const auto after = std::lower_bound(expected.begin(), expected.end(), inside);
    const std::string next = runToEnd(later);
    if (after == expected.end()) {
      EXPECT_EQ(next, "exhausted") << label;
    } else {
      EXPECT_EQ(later.matchBegin(), *after) << label;
    }
  }
}

TEST(LineFinderTest, FailuresAndCancellationEndTheSearch) {
  const std::string data = "ok\n" + std::string(30, 'a') + "b\nend\n";
  {
    MemorySource source(data);
    LineFinder finder(source, paramsOf({u"(a+)+$", true, true}, data.size()));
    EXPECT_EQ(runToEnd(finder), "failed: Regex complexity limit exceeded on a line - simplify the pattern");
    EXPECT_TRUE(finder.regexLimitHit());
  }
  {
    MemorySource source(data);
    LineFinder finder(source, paramsOf({u"end", false, true}, data.size()));
    ASSERT_EQ(finder.prepare(), FinderState::ready);
    source.truncate(10);
    EXPECT_EQ(stepToEnd(finder), "failed: The file changed while searching");
  }
  {
    // Byte mode reads on in pieces: a read that fails past the first ends the search with its error.
    const std::string big = std::string(1 << 20, 'x') + "end";
    MemorySource source(big);
    source.failReadsFrom(600'000);
    LineFinder finder(source, paramsOf({u"end", false, true}, big.size()));
    EXPECT_EQ(runToEnd(finder, 1 << 20), "failed: " + toUtf8(errorKindText(ErrorKind::IoError)));
    EXPECT_GT(source.reads(), 1u);
  }
  for (bool regex : {false, true}) {
    MemorySource source(data);
    LineFinder finder(source, paramsOf({u"end", regex, true}, data.size()));
    ASSERT_EQ(finder.prepare(), FinderState::ready);
    std::atomic<bool> stop{true};
    EXPECT_EQ(finder.step(4'096, &stop), FinderState::cancelled);
    EXPECT_EQ(finder.step(4'096), FinderState::cancelled);  // final
  }
}

// Every match a search meets, each continued after (forward without wrap), or its one end; the pauses
// the steps that waited asked for.
struct Walk {
  std::string outcome;
  std::set<std::int64_t> pauses;
  bool waitedForReader = false;
};

Walk walkToEnd(LineFinder& finder) {
  Walk walk;
  for (;;) {
    const FinderState state = finder.step(64 << 10);
    if (state == FinderState::ready) continue;
    if (state == FinderState::waiting) {
      walk.pauses.insert(finder.retryAfterMs());
      walk.waitedForReader = walk.waitedForReader || finder.waitingForReader();
      continue;
    }
    walk.outcome += stepToEnd(finder) + "; ";
    if (state != FinderState::found || finder.continueAfterMatch() != FinderState::ready) return walk;
  }
}

// A busy source (every archive reader in use, or the decoding still on its way) fails no search: each
// read is asked again, after a pause while the readers are in use, and every mode and direction finds
// exactly what it finds in a source that is never busy, across blocks. Preparing reads nothing, so that
// the window thread never waits for a line's start.
TEST(LineFinderTest, ABusySourceIsReadAgainAndFindsTheSame) {
  std::string data;
  for (int i = 0; data.size() < (3u << 20); ++i)
    data += "t=" + std::to_string(i) + (i % 5000 == 17 ? " Needle here" : " quiet line") +
            (i % 3 ? "\n" : "\r\n");
  using D = SearchDirection;
  const std::uint64_t middle = data.size() / 2;
  const Search kSearches[] = {
      {u"Needle", false, true, false, D::next, 0},           // byte mode, every match
      {u"needle", false, false, true, D::previous, 1000},    // byte mode backward, wrapping
      {u"Needle h.re", true, true, false, D::next, 5},       // matcher mode with literals, every match
      {u"needle h.re", true, false, true, D::next, middle},  // matcher mode line by line, wrapping
      {u"Need.e", true, true, true, D::previous, middle},    // matcher mode backward
      {u"nowhere", true, true, true, D::previous, middle},   // wraps backward to the end
  };
  for (const Search& search : kSearches) {
    MemorySource plain(data);
    LineFinder reference(plain, paramsOf(search, data.size()));
    ASSERT_EQ(reference.prepare(), FinderState::ready);
    const Walk expected = walkToEnd(reference);
    ASSERT_EQ(expected.outcome.find("failed"), std::string::npos) << expected.outcome;
    for (const char* context : {kArchiveReadersBusy, kArchiveDecodingAhead}) {
      SCOPED_TRACE(toUtf8(search.text) + " " + context);
      auto busy = std::make_unique<test::BusyOnceSource>(std::make_unique<MemorySource>(data), context);
      test::BusyOnceSource& source = *busy;
      LineFinder finder(source, paramsOf(search, data.size()));
      ASSERT_EQ(finder.prepare(), FinderState::ready);
      EXPECT_EQ(source.refusals(), 0u);
      const Walk walk = walkToEnd(finder);
      EXPECT_EQ(walk.outcome, expected.outcome);
      const bool readers = std::string_view(context) == kArchiveReadersBusy;
      EXPECT_EQ(walk.pauses, std::set<std::int64_t>{readers ? std::int64_t{100} : std::int64_t{0}});
      EXPECT_EQ(walk.waitedForReader, readers);
    }
  }
}

TEST(LineFinderTest, ABudgetBoundsTheLinesOfOneStep) {
  std::string data;
  for (int i = 0; i < 1'000; ++i) data += "line\n";
  data += "needle\n";
  MemorySource source(data);
  LineFinder finder(source, paramsOf({u"need.e", true, true}, data.size()));
  ASSERT_EQ(finder.prepare(), FinderState::ready);
  EXPECT_EQ(finder.step(4'096), FinderState::ready);
  EXPECT_EQ(finder.linesTested(), 4'096u / 64);  // each short line is charged 64 bytes
  EXPECT_EQ(stepToEnd(finder), "found [5000,5006)");
}

}  // namespace
}  // namespace qv
