// Natural order of file names on arbitrary bytes: the input's lines are names as a folder gives them
// (any bytes, UTF-8 or not). The order made with keys (ASCII keys without the collator, the radix sort,
// other names placed among them) must be that of a stable sort by naturalLess of the decoded names, for
// the system's bytes and for the decoded names alike.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/find/NaturalOrder.h"
#include "core/text/utf/Utf.h"
#include "workspace/explorer/NaturalNameKeys.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> names;
  for (std::size_t from = 0; from <= input.size();) {
    const std::size_t end = std::min(input.find('\n', from), input.size());
    names.push_back(input.substr(from, end - from));
    from = end + 1;
  }
  std::vector<std::u16string> decoded;
  for (const std::string_view name : names) decoded.push_back(qv::utf8ToUtf16(name));

  std::vector<std::size_t> expected(names.size());
  std::iota(expected.begin(), expected.end(), std::size_t{0});
  std::stable_sort(expected.begin(), expected.end(),
                   [&](std::size_t a, std::size_t b) { return qv::naturalLess(decoded[a], decoded[b]); });
  require(qv::naturalOrderOf(names) == expected);
  require(qv::naturalOrderOf(std::vector<std::u16string_view>(decoded.begin(), decoded.end())) == expected);
  return 0;
}
