#include "cli/front/PlainUtf16Streams.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eventlog/evtx/EvtxReaderLimits.h"
#include "support/base/Utf16StreamBytes.h"

namespace qv::app {
namespace {

using StringSize = int (*)(const std::uint8_t*, std::size_t, int, std::size_t*, std::intptr_t**);
using StringCopy = int (*)(std::uint16_t*, std::size_t, std::size_t*, const std::uint8_t*, std::size_t, int,
                           std::intptr_t**);

// libuna's own calls, as the shared libevtx carries them.
struct Libuna {
  StringSize size = nullptr;
  StringCopy copy = nullptr;
};

Libuna libunasOwn() {
  Libuna own;
  if (void* library = ::dlopen(kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL)) {
    own.size = reinterpret_cast<StringSize>(::dlsym(library, "libuna_utf16_string_size_from_utf16_stream"));
    own.copy = reinterpret_cast<StringCopy>(
        ::dlsym(library, "libuna_utf16_string_with_index_copy_from_utf16_stream"));
  }
  return own;
}

std::vector<std::uint8_t> streamOf(const std::u16string& units, int byteOrder = kLittleEndianStream) {
  return test::utf16StreamBytes(units, byteOrder == kLittleEndianStream);
}

// Where the front makes a string itself, it makes what libuna makes: the same size, the same units at the
// same index, the index moved as far. Every stream of up to four units from a set that holds NULs,
// surrogates, byte-order marks and plain units is tried, both byte orders, with and without room.
TEST(PlainUtf16Streams, MakeWhatLibunaMakes) {
  const Libuna own = libunasOwn();
  if (own.size == nullptr || own.copy == nullptr) GTEST_SKIP() << kEvtxLibraryName << " lacks libuna's calls";
  const char16_t alphabet[] = {u'A', 0, 0xD83D, 0xDE00, 0xFEFF, 0xFFFE, 0xFFFF, 0x00E9, 0x4E2D};
  std::vector<std::u16string> texts = {u""};
  for (std::size_t at = 0; at < texts.size() && texts[at].size() < 4; ++at) {
    for (const char16_t unit : alphabet) texts.push_back(texts[at] + unit);
  }
  std::size_t madeHere = 0;
  for (const int byteOrder : {kLittleEndianStream, static_cast<int>('b')}) {
    for (const std::u16string& text : texts) {
      for (const bool odd : {false, true}) {
        std::vector<std::uint8_t> stream = streamOf(text, byteOrder);
        if (odd) stream.push_back('x');
        const std::string what = "units " + std::to_string(text.size()) + (odd ? " and a byte" : "") +
                                 ", order " + std::to_string(byteOrder) + ", first " +
                                 std::to_string(text.empty() ? -1 : static_cast<int>(text[0]));
        if (const auto units = plainUtf16StringUnits(stream.data(), stream.size(), byteOrder)) {
          std::size_t expected = 0;
          ASSERT_EQ(own.size(stream.data(), stream.size(), byteOrder, &expected, nullptr), 1) << what;
          EXPECT_EQ(*units, expected) << what;
        }
        for (const std::size_t room : {std::size_t{0}, text.size(), text.size() + 1, text.size() + 4}) {
          const std::size_t start = 2;
          std::vector<std::uint16_t> ours(start + room, 0xAAAA);
          std::vector<std::uint16_t> theirs = ours;
          std::size_t ourIndex = start;
          std::size_t theirIndex = start;
          if (!copyPlainUtf16String(ours.data(), ours.size(), &ourIndex, stream.data(), stream.size(),
                                    byteOrder))
            continue;
          ++madeHere;
          ASSERT_EQ(own.copy(theirs.data(), theirs.size(), &theirIndex, stream.data(), stream.size(),
                             byteOrder, nullptr),
                    1)
              << what << ", room " << room;
          EXPECT_EQ(ourIndex, theirIndex) << what << ", room " << room;
          EXPECT_EQ(ours, theirs) << what << ", room " << room;
        }
      }
    }
  }
  // The plain streams are made here: a check that never takes them would pass the table above.
  EXPECT_GT(madeHere, 1000u);
  std::vector<std::uint16_t> string(8, 0xAAAA);
  std::size_t index = 0;
  const std::vector<std::uint8_t> plain = streamOf(u"AB");
  EXPECT_TRUE(copyPlainUtf16String(string.data(), string.size(), &index, plain.data(), plain.size(),
                                   kLittleEndianStream));
  EXPECT_EQ(plainUtf16StringUnits(plain.data(), plain.size(), kLittleEndianStream), 3u);
}

}  // namespace
}  // namespace qv::app
