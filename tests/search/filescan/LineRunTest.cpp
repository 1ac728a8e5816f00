#include "search/filescan/LineRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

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

// Random runs of short and long lines (across the 64-byte steps), with every kind of end, a CR as the last
// byte, and limits that stop the walk inside them.
TEST(LineRunTest, WalksTheLinesTheReaderWouldFrameOneByOne) {
  std::mt19937 random(17);
  const char* ends[] = {"\n", "\r", "\r\n", "\n\r"};
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    const int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      data.append(random() % 3 == 0 ? random() % 200 : random() % 8, 'a' + static_cast<char>(random() % 26));
      data += ends[random() % std::size(ends)];
    }
    data.append(random() % 70, 'z');
    LineRunLimits limits;
    limits.before = random() % 4 == 0 ? ~std::size_t{0} : random() % (data.size() + 2);
    limits.maxContent = random() % 2 == 0 ? 1'000 : random() % 120;
    limits.minCost = 64;
    limits.budget = random() % 2 == 0 ? ~std::uint64_t{0} : random() % 1'000;
    const LineRun want = lineRunOneByOne(data, limits);
    const LineRun got =
        wholeLinesBefore(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), limits);
    ASSERT_EQ(got.bytes, want.bytes) << "round " << round;
    EXPECT_EQ(got.lines, want.lines) << "round " << round;
    EXPECT_EQ(got.cost, want.cost) << "round " << round;
  }
}

}  // namespace
}  // namespace qv::scan
