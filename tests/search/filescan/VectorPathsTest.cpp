// Every vector path this processor has (SSE2, AVX2, AVX-512) over the same table of texts, each against a
// walk byte by byte: the needle with and without case, the masks of line ends, the line-end count and
// the forward line-end search. The texts end at the last byte before an unmapped page, so that a load
// past the end faults in every build, and their line ends, CR LF pairs, high bytes and needles sit on
// either side of the 16-, 32- and 64-byte steps and of the blocks the counts sum in.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "search/filescan/LineMasks.h"
#include "search/filescan/LineRun.h"
#include "search/prefilter/Needle.h"
#include "sources/lines/LineBreaks.h"
#include "support/VectorLevelCap.h"

namespace qv {
namespace {

const char* nameOf(VectorLevel level) {
  switch (level) {
    case VectorLevel::Sse2:
      return "sse2";
    case VectorLevel::Avx2:
      return "avx2";
    case VectorLevel::Avx512:
      return "avx512";
  }
  return "?";
}

// Bytes whose last one is the last of a mapped page, the next page unmapped.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::string& text) : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    pages_ = (text.size() + page_ - 1) / page_ + 1;
    void* memory =
        ::mmap(nullptr, pages_ * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    base_ = static_cast<std::uint8_t*>(memory);
    ::mprotect(base_ + (pages_ - 1) * page_, page_, PROT_NONE);
    data_ = base_ + (pages_ - 1) * page_ - text.size();
    std::copy(text.begin(), text.end(), data_);
    size_ = text.size();
  }
  ~GuardedBytes() { ::munmap(base_, pages_ * page_); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  std::size_t page_;
  std::size_t pages_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The lengths around every step and block boundary of the paths: the vector widths, the 4 KiB of masks
// a line walk makes at once, and the 127- and 254-chunk blocks of the line-feed sums.
std::vector<std::size_t> boundaryLengths() {
  std::vector<std::size_t> lengths;
  for (const std::size_t edge :
       {0, 16, 32, 64, 128, 192, 256, 4096, 127 * 64, 254 * 64, 2 * 254 * 64 + 4 * 64}) {
    for (std::size_t delta = 0; delta < 3; ++delta) {
      if (edge + delta >= 1) lengths.push_back(edge + delta - 1);
    }
  }
  return lengths;
}

// Texts of each length: lines ending in LF, in CR LF, in lone CRs, a mix with high bytes, one line with
// no end, one whose only line ends sit right at the step boundaries (a CR LF split across them), and a
// log's lines of a few steps each, ending in LF.
std::vector<std::string> lineTexts() {
  std::mt19937 random(93);
  std::vector<std::string> texts;
  for (const std::size_t length : boundaryLengths()) {
    for (int kind = 0; kind < 7; ++kind) {
      std::string text(length, 'a');
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned roll = random() % 40;
        switch (kind) {
          case 0:
            if (roll == 0) text[i] = '\n';
            break;
          case 1:
            if (roll == 0 && i + 1 < length) {
              text[i] = '\r';
              text[++i] = '\n';
            }
            break;
          case 2:
            if (roll == 0) text[i] = '\r';
            break;
          case 3:
            text[i] = "\n\r\xC3\xA9xy"[roll % 6];
            break;
          case 6:
            if (roll == 0 && random() % 4 == 0) text[i] = '\n';
            break;
          default:
            break;
        }
      }
      if (kind == 5) {
        for (std::size_t edge = 15; edge < length; edge += 16) {
          text[edge] = edge % 64 == 63 ? '\r' : 'b';
          if (edge % 64 == 63 && edge + 1 < length) text[edge + 1] = '\n';
        }
      }
      texts.push_back(std::move(text));
    }
  }
  return texts;
}

std::uint64_t walkedLineEnds(std::span<const std::uint8_t> bytes, bool& lastWasCR) {
  std::uint64_t count = 0;
  for (const std::uint8_t byte : bytes) {
    if (byte == '\r' || (byte == '\n' && !lastWasCR)) ++count;
    lastWasCR = byte == '\r';
  }
  return count;
}

std::size_t walkedTerminator(std::span<const std::uint8_t> bytes, std::size_t from) {
  while (from < bytes.size() && bytes[from] != '\n' && bytes[from] != '\r') ++from;
  return from;
}

TEST(VectorPaths, LineEndsAgreeWithAWalkOnEveryLevel) {
  const std::vector<std::string> texts = lineTexts();
  std::vector<scan::LineRun> first;  // the runs of whole lines on the narrowest level
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    std::vector<scan::LineRun> runs;
    for (const std::string& text : texts) {
      const GuardedBytes guarded(text);
      const std::span<const std::uint8_t> bytes = guarded.bytes();
      const std::string what = std::string(nameOf(level)) + ", " + std::to_string(text.size()) + " bytes";
      for (const bool startsAfterCr : {false, true}) {
        bool walkedCr = startsAfterCr;
        bool countedCr = startsAfterCr;
        const std::uint64_t expected = walkedLineEnds(bytes, walkedCr);
        EXPECT_EQ(
            linebreaks::countLineEnds(bytes.data(), bytes.size(), linebreaks::UnitOrder::Byte, countedCr),
            expected)
            << what;
        EXPECT_EQ(countedCr, walkedCr) << what;
      }
      scan::LineMasks masks;
      masks.reset(bytes.data(), bytes.size());
      scan::LineMasks limited;
      limited.reset(bytes.data(), bytes.size());
      for (std::size_t from = 0; from <= bytes.size();) {
        const std::size_t end = walkedTerminator(bytes, from);
        ASSERT_EQ(
            linebreaks::findTerminator(bytes.data() + from, bytes.size() - from, linebreaks::UnitOrder::Byte),
            end - from)
            << what << " from " << from;
        bool ascii = false;
        ASSERT_EQ(masks.nextEnd(from, ascii), end) << what << " from " << from;
        EXPECT_EQ(ascii, std::all_of(bytes.begin() + from, bytes.begin() + end,
                                     [](std::uint8_t b) { return b < 0x80; }))
            << what << " from " << from;
        const std::size_t limit = std::min(bytes.size(), from + 100);
        ASSERT_EQ(limited.nextTerminator(from, limit, ascii), std::min(end, limit))
            << what << " from " << from;
        from = end + 1;
      }
      runs.push_back(
          scan::wholeLinesBefore(bytes.data(), bytes.size(), {bytes.size(), 90, 8, ~std::uint64_t{0}}));
      // Limits under which whole blocks of lines are taken at once, up to the guarded end.
      runs.push_back(
          scan::wholeLinesBefore(bytes.data(), bytes.size(), {bytes.size(), 1 << 20, 64, ~std::uint64_t{0}}));
    }
    // The run of whole lines has a reference of its own in its tests: here every level gives the first's.
    if (level == VectorLevel::Sse2) first = runs;
    ASSERT_EQ(runs.size(), first.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].bytes, first[i].bytes) << nameOf(level) << " text " << i;
      EXPECT_EQ(runs[i].lines, first[i].lines) << nameOf(level) << " text " << i;
      EXPECT_EQ(runs[i].cost, first[i].cost) << nameOf(level) << " text " << i;
    }
  }
}

std::optional<std::size_t> plainFind(const std::string& text, const std::string& needle, bool ignoreCase,
                                     std::size_t from) {
  if (needle.empty() || from > text.size()) return std::nullopt;
  auto equal = [ignoreCase](char a, char b) {
    return ignoreCase
               ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
               : a == b;
  };
  const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                              needle.end(), equal);
  if (it == text.end()) return std::nullopt;
  return static_cast<std::size_t>(it - text.begin());
}

// Needles planted (with their case changed) at the boundaries, in texts full of near misses: the two
// rarest probes of "ERR-QX7781" (Q, X) and of "quokka" agreeing where the needle is not.
TEST(VectorPaths, NeedleAgreesWithAPlainSearchOnEveryLevel) {
  struct Case {
    std::string needle;
    std::string filler;
  };
  const Case kCases[] = {
      {"ERR-QX7781", "QX-ERR 7781 qx "},
      {"quokka", "quo kka QUOKK okka "},
      {"ab", "aab bba "},
      {"x", "yyy"},
      {"a-16-bytes-long!", "a-16-bytes-long "},
      {"a needle longer than sixteen bytes", "a needle longer "},
  };
  std::vector<std::size_t> places;
  for (const std::size_t length : boundaryLengths()) places.push_back(length);
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (const Case& c : kCases) {
      for (const std::size_t length :
           {std::size_t{0}, std::size_t{70}, std::size_t{300}, std::size_t{9000}}) {
        for (const std::size_t place : places) {
          if (place + c.needle.size() > length) continue;
          std::string text;
          while (text.size() < length) text += c.filler;
          text.resize(length);
          std::string planted = c.needle;
          if (place % 2 == 1) std::transform(planted.begin(), planted.end(), planted.begin(), ::toupper);
          text.replace(place, planted.size(), planted);
          const GuardedBytes guarded(text);
          const std::span<const std::uint8_t> needleBytes(
              reinterpret_cast<const std::uint8_t*>(c.needle.data()), c.needle.size());
          for (const bool ignoreCase : {false, true}) {
            const Needle needle(needleBytes, ignoreCase);
            for (const std::size_t from :
                 {std::size_t{0}, place, place + 1, length - std::min<std::size_t>(length, 70)}) {
              EXPECT_EQ(needle.find(guarded.bytes(), from), plainFind(text, c.needle, ignoreCase, from))
                  << nameOf(level) << " '" << c.needle << "' at " << place << " of " << length << " from "
                  << from << (ignoreCase ? " ignoring case" : "");
            }
          }
        }
      }
    }
  }
}

// Searches of one text with the misses carried, as a count goes from hit to hit, so that the probes join
// one by one: needles whose probes are letters and other bytes in every pattern, among near misses (each
// byte of the needle in turn with its case bit flipped, which is the needle again for a letter without
// case but a miss for '@' and '`', '[' and '{', a digit or a high byte, or replaced outright). Every hit
// of both searches is the plain search's, and the counting one's LFs and CRs are those it passed.
TEST(VectorPaths, NeedleFindsEveryHitAsItsProbesJoinOnEveryLevel) {
  const std::string kNeedles[] = {
      "quokka",      // letters only
      "ERR-QX7781",  // two letters, then the last digit
      "x@q1",        // a letter first, then '@' and a digit
      "@`q",         // '@', then the letter, then '`'
      "a[b{",        // brackets, then a letter
      "[@1",         // no letter
      "@qz",         // a byte with no case, then two letters
      "qz@",         // a letter, '@', a letter
      "\xE9z\xC9",   // high bytes that differ by the case bit, and a letter
  };
  std::set<std::string> patterns;
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (const std::string& needleText : kNeedles) {
      std::mt19937 random(7);
      std::string text;
      while (text.size() < 12'000) {
        std::string near = needleText;
        const std::size_t at = random() % near.size();
        const unsigned roll = random() % 8;
        near[at] = roll < 5 ? static_cast<char>(near[at] ^ 0x20) : roll < 7 ? '#' : near[at];
        text += near;
        text += "  \n\r"[random() % 4];
      }
      const std::span<const std::uint8_t> needleBytes(
          reinterpret_cast<const std::uint8_t*>(needleText.data()), needleText.size());
      const GuardedBytes guarded(text);
      const std::span<const std::uint8_t> bytes = guarded.bytes();
      for (const bool ignoreCase : {false, true}) {
        const Needle needle(needleBytes, ignoreCase);
        std::string pattern;
        for (const std::size_t probe : {needle.probe1(), needle.probe2(), needle.probe3()}) {
          pattern += ignoreCase && std::isalpha(static_cast<unsigned char>(needleText[probe])) ? 'L' : '-';
        }
        patterns.insert(pattern);
        const std::string what =
            std::string(nameOf(level)) + " '" + needleText + "'" + (ignoreCase ? " ignoring case" : "");
        Needle::Misses misses;
        Needle::Misses countedMisses;
        std::size_t hits = 0;
        for (std::size_t from = 0; from <= bytes.size(); ++hits) {
          const std::optional<std::size_t> expected = plainFind(text, needleText, ignoreCase, from);
          ASSERT_EQ(needle.find(bytes, from, misses), expected) << what << " from " << from;
          Needle::LineFeeds feeds;
          ASSERT_EQ(needle.find(bytes, from, countedMisses, bytes.size(), feeds), expected)
              << what << " from " << from << ", counting";
          const auto passed = bytes.subspan(from, feeds.end - from);
          EXPECT_EQ(feeds.count, static_cast<std::uint64_t>(std::count(passed.begin(), passed.end(), '\n')))
              << what << " from " << from;
          EXPECT_EQ(feeds.sawCr, std::count(passed.begin(), passed.end(), '\r') > 0)
              << what << " from " << from;
          if (!expected) break;
          from = *expected + 1;
        }
        EXPECT_GT(hits, 100u) << what;
        // The near misses brought in the third probe, in the wide loops and the narrow one alike.
        if (level != VectorLevel::Sse2) {
          EXPECT_GE(misses.twoProbe, 16u) << what;
          EXPECT_GE(countedMisses.twoProbe, 16u) << what;
        }
      }
    }
  }
  // Every mix of letters and other bytes among the three probes was searched.
  EXPECT_EQ(patterns.size(), 8u);
}

// The line feeds a search counts on its way: every hit as the plain search finds it, one after another with
// the misses carried, and each search's count exactly the LFs (and its CR flag exactly the CRs) of the bytes
// it says it passed, never past the hit or the count's end. With AVX2 and AVX-512 the search counts up to
// a step short of that end; SSE2 counts nothing.
TEST(VectorPaths, NeedleCountsTheLineFeedsItPassesOnEveryLevel) {
  const std::string needleText = "quokka";
  const std::span<const std::uint8_t> needleBytes(reinterpret_cast<const std::uint8_t*>(needleText.data()),
                                                  needleText.size());
  std::vector<std::string> texts = lineTexts();
  // Long texts of LF lines, with near misses or without, the needle planted (its case changed) on either
  // side of the four-batch steps and at the end, and the same with one CR late in them.
  for (const std::size_t length : {std::size_t{9000}, std::size_t{20'000}}) {
    std::string text;
    while (text.size() < length) text += length < 10'000 ? "a quo kka okk line\n" : "some line of text\n";
    text.resize(length);
    for (const std::size_t place : {std::size_t{127}, std::size_t{128}, std::size_t{1000}, std::size_t{4095},
                                    std::size_t{5000}, length - 6}) {
      text.replace(place, 6, place % 2 == 0 ? "QuOkKa" : "quokka");
    }
    texts.push_back(text);
    text[length - 300] = '\r';
    texts.push_back(text);
  }
  // Needles of every spacing, two of three with a CR at every distance before them: inside or before the
  // batch the hit is in, in the first or the second batch of a step.
  std::string spaced;
  for (std::size_t i = 0; spaced.size() < 30'000; ++i) {
    std::string unit(120 + (i * 53) % 200, 'x');
    for (std::size_t at = 19; at < unit.size(); at += 20) unit[at] = '\n';
    if (i % 3 != 0) unit[unit.size() - 1 - (i * 37) % unit.size()] = '\r';
    spaced += unit + (i % 2 == 0 ? "quokka" : "QUOKKA");
  }
  texts.push_back(spaced);
  // Empty lines past what a byte lane of the sums holds, with a needle after them.
  texts.push_back(std::string(40'000, '\n') + "quokka\n");
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (const bool ignoreCase : {false, true}) {
      const Needle needle(needleBytes, ignoreCase);
      for (const std::string& text : texts) {
        const GuardedBytes guarded(text);
        const std::span<const std::uint8_t> bytes = guarded.bytes();
        for (const std::size_t countEnd : {bytes.size(), bytes.size() / 2 + 1}) {
          const std::string what = std::string(nameOf(level)) + ", " + std::to_string(text.size()) +
                                   " bytes, counted to " + std::to_string(countEnd) +
                                   (ignoreCase ? ", ignoring case" : "");
          Needle::Misses misses;
          std::size_t searches = 0;
          for (std::size_t from = 0; from <= bytes.size() && searches < 100; ++searches) {
            Needle::LineFeeds feeds;
            const std::optional<std::size_t> hit = needle.find(bytes, from, misses, countEnd, feeds);
            ASSERT_EQ(hit, plainFind(text, needleText, ignoreCase, from)) << what << " from " << from;
            const std::size_t bound = std::min(countEnd, hit.value_or(bytes.size()));
            ASSERT_GE(feeds.end, from) << what << " from " << from;
            ASSERT_LE(feeds.end, std::max(from, bound)) << what << " from " << from;
            const auto passed = bytes.subspan(from, feeds.end - from);
            EXPECT_EQ(feeds.count, static_cast<std::uint64_t>(std::count(passed.begin(), passed.end(), '\n')))
                << what << " from " << from;
            EXPECT_EQ(feeds.sawCr, std::count(passed.begin(), passed.end(), '\r') > 0)
                << what << " from " << from;
            if (level == VectorLevel::Sse2) {
              EXPECT_EQ(feeds.end, from) << what << " from " << from;
            } else if (from + 200 < std::min(countEnd, hit.value_or(bytes.size()))) {
              // A step of four (AVX2) or two (AVX-512) batches and the furthest probe at most are left to
              // the caller; a hit's bytes before it are counted.
              EXPECT_GE(feeds.end + 128 + needleText.size(), std::min(countEnd, hit.value_or(countEnd)))
                  << what << " from " << from;
            }
            if (!hit) break;
            from = *hit + 1;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qv
