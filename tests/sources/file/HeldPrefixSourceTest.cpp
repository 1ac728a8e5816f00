/*
 * Checks a source that serves the first bytes of a file from a buffer in memory and hands the rest
 * of each read to an underlying source. Each test fills a buffer, takes a span over the part that
 * counts as the prefix, and only then moves the buffer in; the move keeps the allocation where it
 * is, so the span stays valid. The two sources hold different text for the same offsets, which
 * makes the origin of every byte visible.
 */
#include "sources/file/HeldPrefixSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;

std::string readText(ByteSource& source, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> buffer(length);
  auto got = source.readAt(offset, buffer);
  if (!got) return "<failed>";
  // Cuts the text to the count that was read, so a short read gives shorter text and a read at the
  // end gives "".
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
}

std::unique_ptr<std::uint8_t[]> heldBytes(std::string_view text) {
  auto bytes = std::make_unique<std::uint8_t[]>(text.size());
  std::copy(text.begin(), text.end(), bytes.get());
  return bytes;
}

// The held copy says "HELD" where the file says "file": each read shows which of them served it.
TEST(HeldPrefixSourceTest, ReadsWithinThePrefixComeFromTheCopyAndTheRestFromTheSource) {
  MemorySource file("fileABCDEFGH");
  auto bytes = heldBytes("HELDx");  // the last one held, but beyond the prefix
  const std::span<const std::uint8_t> prefix(bytes.get(), 4);
  HeldPrefixSource source(std::move(bytes), prefix, file);
  struct Case {
    std::uint64_t offset;
    std::size_t length;
    const char* expected;
  };
  // {2, 6} crosses the border: "LD" comes from the copy and "ABCD" from offset 4 of the file. {11,
  // 5} finds only one of the 12 bytes left.
  const Case kCases[] = {
      {0, 4, "HELD"}, {1, 2, "EL"}, {2, 6, "LDABCD"}, {0, 40, "HELDABCDEFGH"},
      {4, 3, "ABC"},  {11, 5, "H"}, {12, 5, ""},      {0, 0, ""},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(readText(source, c.offset, c.length), c.expected) << c.offset << "+" << c.length;
  EXPECT_TRUE(source.readsConcurrently());
}

// A reader may search the copy where it lies, but only bytes the prefix holds: anything reaching past it
// is the source's to read.
TEST(HeldPrefixSourceTest, HoldsOnlyTheBytesOfThePrefix) {
  MemorySource file("fileABCDEFGH");
  auto bytes = heldBytes("HELDx");
  const std::span<const std::uint8_t> prefix(bytes.get(), 4);
  HeldPrefixSource source(std::move(bytes), prefix, file);
  const auto heldText = [&](std::uint64_t offset, std::uint64_t length) {
    const std::span<const std::uint8_t> held = source.heldBytes(offset, length);
    return std::string(held.begin(), held.end());
  };
  EXPECT_EQ(heldText(0, 4), "HELD");
  EXPECT_EQ(heldText(1, 2), "EL");
  // The same address shows that the span points into the buffer and is no copy.
  EXPECT_EQ(source.heldBytes(1, 2).data(), prefix.data() + 1);
  // Bytes 2 to 4 include the "x" at 4, which is in the buffer but outside the prefix, so not even
  // "LD" is given.
  EXPECT_TRUE(source.heldBytes(2, 3).empty());
  EXPECT_TRUE(source.heldBytes(5, 1).empty());
  // 1 plus the largest 64-bit value wraps to 0, so a range check that simply adds the two would
  // accept this.
  EXPECT_TRUE(source.heldBytes(1, ~std::uint64_t{0}).empty());
  EXPECT_TRUE(file.heldBytes(0, 4).empty());
}

TEST(HeldPrefixSourceTest, AFailedReadBeyondThePrefixFailsTheWholeRead) {
  auto file = std::make_unique<MemorySource>("fileABCD");
  file->failReadsFrom(4);
  auto bytes = heldBytes("HELD");
  const std::span<const std::uint8_t> prefix(bytes.get(), 4);
  HeldPrefixSource source(std::move(bytes), prefix, std::move(file));
  EXPECT_EQ(readText(source, 0, 4), "HELD");
  // Bytes 2 and 3 are held, but 4 and 5 need the failing source; no partial "LD" is returned.
  EXPECT_EQ(readText(source, 2, 4), "<failed>");
}

}  // namespace
}  // namespace qv
