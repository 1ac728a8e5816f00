#include "eventlog/exported/PlainUtf16Streams.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/evtx/Utf16SurrogatePairs.h"
#include "eventlog/exported/LoadedUtf16Streams.h"
#include "support/base/Utf16StreamBytes.h"

namespace qv {
namespace {

using StringSizeCall = int (*)(const std::uint8_t*, std::size_t, int, std::size_t*, std::intptr_t**);
using StringCopyCall = int (*)(std::uint16_t*, std::size_t, std::size_t*, const std::uint8_t*, std::size_t,
                               int, std::intptr_t**);

// libuna's own calls, as the shared libevtx carries them.
struct LibunaStrings {
  StringSizeCall size = nullptr;
  StringCopyCall copy = nullptr;
  void (*errorFree)(std::intptr_t**) = nullptr;
};

LibunaStrings libunasStringCalls() {
  LibunaStrings own;
  if (void* library = ::dlopen(kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL)) {
    own.size =
        reinterpret_cast<StringSizeCall>(::dlsym(library, "libuna_utf16_string_size_from_utf16_stream"));
    own.errorFree = reinterpret_cast<void (*)(std::intptr_t**)>(::dlsym(library, "libcerror_error_free"));
    own.copy = reinterpret_cast<StringCopyCall>(
        ::dlsym(library, "libuna_utf16_string_with_index_copy_from_utf16_stream"));
  }
  return own;
}

std::vector<std::uint8_t> plainTestStream(const std::u16string& units,
                                          int byteOrder = kUtf16LittleEndianStream) {
  return test::utf16StreamBytes(units, byteOrder == kUtf16LittleEndianStream);
}

// Every text of up to four units from a set that holds NULs, surrogates, byte-order marks and plain units.
std::vector<std::u16string> streamTexts() {
  const char16_t alphabet[] = {u'A', 0, 0xD83D, 0xDE00, 0xFEFF, 0xFFFE, 0xFFFF, 0x00E9, 0x4E2D};
  std::vector<std::u16string> texts = {u""};
  for (std::size_t at = 0; at < texts.size() && texts[at].size() < 4; ++at) {
    for (const char16_t unit : alphabet) texts.push_back(texts[at] + unit);
  }
  return texts;
}

// What a call answered: its result, the size or string and index it left, and whether it made an error.
struct StringAnswer {
  int result = 0;
  std::size_t size = 0xAAAA;
  std::vector<std::uint16_t> string;
  std::size_t index = 0;
  bool error = false;
  bool operator==(const StringAnswer&) const = default;
};

// Where the front makes a string itself, it makes what libuna makes: the same size, the same units at the
// same index, the index moved as far. Every stream of up to four units from a set that holds NULs,
// surrogates, byte-order marks and plain units is tried, both byte orders, with and without room.
TEST(PlainUtf16Streams, MakeWhatLibunaMakes) {
  const LibunaStrings own = libunasStringCalls();
  if (own.size == nullptr || own.copy == nullptr) GTEST_SKIP() << kEvtxLibraryName << " lacks libuna's calls";
  const std::vector<std::u16string> texts = streamTexts();
  std::size_t madeHere = 0;
  for (const int byteOrder : {kUtf16LittleEndianStream, static_cast<int>('b')}) {
    for (const std::u16string& text : texts) {
      for (const bool odd : {false, true}) {
        std::vector<std::uint8_t> stream = plainTestStream(text, byteOrder);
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
  const std::vector<std::uint8_t> plain = plainTestStream(u"AB");
  EXPECT_TRUE(copyPlainUtf16String(string.data(), string.size(), &index, plain.data(), plain.size(),
                                   kUtf16LittleEndianStream));
  EXPECT_EQ(plainUtf16StringUnits(plain.data(), plain.size(), kUtf16LittleEndianStream), 3u);
}

// The calls an executable that loads the shared libevtx exports in their place answer every call as
// libuna does: the plain streams made here, every other stream, a missing size and a string without room
// by libuna's own definition (an error included).
TEST(PlainUtf16Streams, TheExportedCallsAnswerAsLibuna) {
  const LibunaStrings own = libunasStringCalls();
  if (own.size == nullptr || own.copy == nullptr || own.errorFree == nullptr)
    GTEST_SKIP() << kEvtxLibraryName << " lacks libuna's calls";
  const auto answered = [&](auto&& call, StringAnswer answer) {
    std::intptr_t* error = nullptr;
    answer.result = call(&answer, &error);
    answer.error = error != nullptr;
    if (error != nullptr) own.errorFree(&error);
    return answer;
  };
  std::size_t libunas = 0;
  for (const int byteOrder : {kUtf16LittleEndianStream, kUtf16BigEndianStream}) {
    for (const std::u16string& text : streamTexts()) {
      for (const bool odd : {false, true}) {
        std::vector<std::uint8_t> stream = plainTestStream(text, byteOrder);
        if (odd) stream.push_back('x');
        const std::string what = "units " + std::to_string(text.size()) + (odd ? " and a byte" : "") +
                                 ", order " + std::to_string(byteOrder);
        for (const bool sized : {true, false}) {
          const auto size = [&](StringSizeCall call) {
            return [&, call](StringAnswer* answer, std::intptr_t** error) {
              return call(stream.data(), stream.size(), byteOrder, sized ? &answer->size : nullptr, error);
            };
          };
          const StringAnswer theirs = answered(size(own.size), {});
          EXPECT_EQ(answered(size(&libuna_utf16_string_size_from_utf16_stream), {}), theirs) << what;
        }
        for (const std::size_t room : {std::size_t{0}, text.size(), text.size() + 1, text.size() + 4}) {
          StringAnswer start;
          start.index = 2;
          start.string.assign(start.index + room, 0xAAAA);
          const auto copy = [&](StringCopyCall call) {
            return [&, call](StringAnswer* answer, std::intptr_t** error) {
              return call(answer->string.data(), answer->string.size(), &answer->index, stream.data(),
                          stream.size(), byteOrder, error);
            };
          };
          const StringAnswer theirs = answered(copy(own.copy), start);
          std::vector<std::uint16_t> scratch = start.string;
          std::size_t at = start.index;
          libunas += !copyPlainUtf16String(scratch.data(), scratch.size(), &at, stream.data(), stream.size(),
                                           byteOrder);
          EXPECT_EQ(answered(copy(&libuna_utf16_string_with_index_copy_from_utf16_stream), start), theirs)
              << what << ", room " << room;
        }
      }
    }
  }
  // Both roads are taken: the table holds streams libuna makes and streams made here.
  EXPECT_GT(libunas, 1000u);
}

}  // namespace
}  // namespace qv
