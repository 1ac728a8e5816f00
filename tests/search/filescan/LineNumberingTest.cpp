#include "search/filescan/LineNumbering.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/sources/MemorySource.h"

namespace qv::scan {
namespace {

using test::MemorySource;

// The CRs, LFs and CR LFs that start before `end`.
std::uint64_t plainLinesBefore(const std::string& bytes, std::uint64_t end) {
  std::uint64_t lines = 0;
  for (std::uint64_t i = 0; i < end; ++i)
    lines += bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'));
  return lines;
}

std::string makeLines(unsigned seed) {
  std::mt19937 random(seed);
  const char* ends[] = {"\n", "\r\n", "\r", "\n\n"};
  std::string bytes;
  while (bytes.size() < 400'000) {
    bytes.append(random() % 300, 'x');
    bytes += ends[random() % std::size(ends)];
  }
  return bytes + "last";
}

// The reader's runs of whole lines, handed over with their counts, number the lines as their bytes do:
// before, across and behind the marks, whatever ends the line before a run.
TEST(LineNumberingTest, RunsTheReaderCountedNumberAsTheirBytesDo) {
  const std::string bytes = makeLines(4);
  LineNumbering numbering(std::make_unique<MemorySource>(bytes), linebreaks::UnitOrder::Byte);
  numbering.countByReader();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::mt19937 random(9);
  std::uint64_t at = 0;
  bool run = false;
  while (at < bytes.size()) {
    // The next few whole lines, or a stretch of bytes that may end inside a line or a CR LF.
    std::uint64_t end = at;
    std::uint64_t lines = 0;
    for (unsigned n = 1 + random() % 40; n > 0; --n) {
      const std::size_t found = bytes.find_first_of("\r\n", end);
      if (found == std::string::npos || found + 2 > bytes.size()) break;
      end = found + (bytes.compare(found, 2, "\r\n") == 0 ? 2 : 1);
      ++lines;
    }
    run = !run && lines > 0;
    if (run) {
      // Refused only after a CR: its bytes are then counted.
      const bool afterCr = at > 0 && bytes[at - 1] == '\r';
      ASSERT_EQ(numbering.countLines(at, end, lines), !afterCr) << at;
      if (afterCr) numbering.count(at, {data + at, end - at});
    } else {
      end = std::min<std::uint64_t>(bytes.size(), at + 1 + random() % 70'000);
      numbering.count(at, {data + at, end - at});
    }
    ASSERT_EQ(numbering.countedEnd(), end);
    at = end;
  }
  for (std::uint64_t end = 0; end <= bytes.size(); end += 1 + random() % 9'000)
    ASSERT_EQ(numbering.linesBefore(end), plainLinesBefore(bytes, end)) << end;
}

TEST(LineNumberingTest, ARunNotAtTheCountedEndIsRefused) {
  const std::string bytes = "ab\ncd\nef\n";
  LineNumbering numbering(std::make_unique<MemorySource>(bytes), linebreaks::UnitOrder::Byte);
  numbering.countByReader();
  EXPECT_FALSE(numbering.countLines(3, 6, 1));
  EXPECT_TRUE(numbering.countLines(0, 6, 2));
  EXPECT_FALSE(numbering.countLines(3, 9, 2));
  // The rest is read again when asked for.
  EXPECT_EQ(numbering.linesBefore(9), 3u);
  EXPECT_EQ(numbering.lineAt(6), 3u);
}

// A byte search's counts, handed over in order: taken where they go on from the counted end with the CR
// it carries, the bytes of a gap before one read and counted first, and a line start after the last line
// end counted answered without a read, one before it from the bytes.
TEST(LineNumberingTest, TakesTheCountsOfASearchThatGoOnFromTheCountedEnd) {
  const std::string bytes = "one\ntwo\r\nthree\rfour\nfive";
  LineNumbering numbering(std::make_unique<MemorySource>(bytes), linebreaks::UnitOrder::Byte);
  numbering.countByReader();
  struct Step {
    LineFinder::LineEndCount count;
    bool taken;
    std::uint64_t countedEnd;
  };
  const Step steps[] = {
      {{0, 6, 1, false, false, 4}, true, 6},
      {{6, 9, 1, false, false, 9}, true, 9},       // the CR LF of "two", one line end
      {{9, 15, 1, false, true, 15}, true, 15},     // ends in the CR of "three"
      {{15, 20, 1, false, false, 20}, false, 15},  // says no CR came before
      {{15, 20, 1, true, false, 20}, true, 20},
      {{22, 24, 0, false, false, 0}, true, 24},   // "fi" read and counted first
      {{23, 24, 0, false, false, 0}, false, 24},  // behind the counted end
  };
  for (const Step& step : steps) {
    EXPECT_EQ(numbering.takeCount(step.count), step.taken) << step.count.from;
    EXPECT_EQ(numbering.countedEnd(), step.countedEnd) << step.count.from;
    for (std::uint64_t end = 0; end <= step.countedEnd; ++end)
      EXPECT_EQ(numbering.linesBefore(end), plainLinesBefore(bytes, end)) << step.count.from << ": " << end;
  }
}

}  // namespace
}  // namespace qv::scan
