#include "search/filescan/LineRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/VectorLevelCap.h"

namespace qv::scan {
namespace {

// The lines one at a time, as the sequential reader frames them.
LineRun lineRunOneByOne(const std::string& data, const LineRunLimits& limits) {
  LineRun run;
  while (run.cost < limits.budget) {
    const std::size_t end = data.find_first_of("\r\n", run.bytes);
    if (end == std::string::npos || end >= limits.before || end - run.bytes > limits.maxContent) break;
    std::size_t next = end + 1;
    if (data[end] == '\r') {
      if (next >= data.size()) break;
      if (data[next] == '\n') ++next;
    }
    run.cost += std::max<std::uint64_t>(next - run.bytes, limits.minCost);
    run.bytes = next;
    ++run.lines;
  }
  return run;
}

// Random runs of lines with every kind of end, mostly short, or of a log's lines (LFs alone, most longer
// than a 64-byte step, a few short or very long: the walk takes whole blocks of them at once where it
// may), a CR as the last byte, and limits that stop the walk inside them.
void walkRandomRuns(VectorLevel level) {
  struct Shape {
    std::vector<std::string> ends;
    unsigned maxLines;
    std::size_t shortLine;  // the length of a short line is below it
    std::size_t longLine;   // and of a long one
    unsigned shortShare;    // out of 100 lines
  };
  const Shape shapes[] = {
      {{"\n", "\r", "\r\n", "\n\r"}, 12, 8, 200, 67},
      {{"\n"}, 80, 64, 400, 3},
      {{"\n"}, 80, 64, 3'000, 12},
  };
  std::mt19937 random(17);
  for (int round = 0; round < 9000; ++round) {
    const Shape& shape = shapes[round % std::size(shapes)];
    std::string data;
    const unsigned lines = random() % shape.maxLines;
    for (unsigned i = 0; i < lines; ++i) {
      const bool isShort = random() % 100 < shape.shortShare;
      const std::size_t length = isShort ? random() % shape.shortLine : 64 + random() % shape.longLine;
      data.append(length, 'a' + static_cast<char>(random() % 26));
      data += shape.ends[random() % shape.ends.size()];
    }
    data.append(random() % 70, 'z');
    LineRunLimits limits;
    limits.before = random() % 4 == 0 ? ~std::size_t{0} : random() % (data.size() + 2);
    const std::size_t contents[] = {1'000, 2'000, 5'000, random() % 120};
    limits.maxContent = contents[random() % std::size(contents)];
    limits.minCost = random() % 4 == 0 ? 8 : 64;
    limits.budget = random() % 2 == 0 ? ~std::uint64_t{0} : random() % 20'000;
    const LineRun want = lineRunOneByOne(data, limits);
    const LineRun got =
        wholeLinesBefore(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), limits);
    const std::string what =
        "level " + std::to_string(static_cast<int>(level)) + ", round " + std::to_string(round);
    ASSERT_EQ(got.bytes, want.bytes) << what;
    EXPECT_EQ(got.lines, want.lines) << what;
    EXPECT_EQ(got.cost, want.cost) << what;
  }
}

TEST(LineRunTest, WalksTheLinesTheReaderWouldFrameOneByOne) {
  for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    if (level > cpuVectorLevel()) continue;
    const VectorLevel before = capVectorLevel(level);
    walkRandomRuns(level);
    capVectorLevel(before);
  }
}

}  // namespace
}  // namespace qv::scan
