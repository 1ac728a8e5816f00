#pragma once
// The columns a scan reads from a delimited source, so that the parser can skip the others and the
// splitter can stop early.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

struct ColumnSelection {
  bool off = true;
  std::vector<std::uint64_t> wanted;  // bit i of word i / 64 for column i
  std::size_t madeForColumns = 0;     // the context's number of column names when it was made
  std::size_t neededColumns = 0;      // leading columns the splitter must produce; 0 = all

  bool wants(std::size_t column) const {
    std::size_t word = column / 64;
    return word < wanted.size() && ((wanted[word] >> (column % 64)) & 1u) != 0;
  }
  void want(std::size_t column) {
    if (wanted.size() <= column / 64) wanted.resize(column / 64 + 1);
    wanted[column / 64] |= std::uint64_t{1} << (column % 64);
  }
};

}  // namespace qv
