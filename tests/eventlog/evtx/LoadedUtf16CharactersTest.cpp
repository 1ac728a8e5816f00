#include "eventlog/exported/LoadedUtf16Characters.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/evtx/Utf16SurrogatePairs.h"
#include "support/base/Utf16StreamBytes.h"

namespace qv {
namespace {

using StreamCall = decltype(&libuna_unicode_character_copy_from_utf16_stream);
using StringCall = decltype(&libuna_unicode_character_copy_from_utf16);
using ErrorFree = void (*)(std::intptr_t**);

// libuna's own calls, as the shared libevtx carries them: dlsym on the library's handle finds its own
// definitions, not this executable's.
struct Libuna {
  void* library = nullptr;
  StreamCall stream = nullptr;
  StringCall string = nullptr;
  ErrorFree errorFree = nullptr;
};

const Libuna& libunasOwn() {
  static const Libuna own = [] {
    Libuna found;
    found.library = ::dlopen(kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (found.library == nullptr) return found;
    found.stream = reinterpret_cast<StreamCall>(
        ::dlsym(found.library, "libuna_unicode_character_copy_from_utf16_stream"));
    found.string =
        reinterpret_cast<StringCall>(::dlsym(found.library, "libuna_unicode_character_copy_from_utf16"));
    found.errorFree = reinterpret_cast<ErrorFree>(::dlsym(found.library, "libcerror_error_free"));
    return found;
  }();
  return own;
}

bool libunaLoaded() {
  return libunasOwn().stream != nullptr && libunasOwn().string != nullptr &&
         libunasOwn().errorFree != nullptr;
}

std::vector<std::uint8_t> streamOf(const std::vector<std::uint16_t>& units, int byteOrder) {
  return test::utf16StreamBytes(units, byteOrder == kUtf16LittleEndianStream);
}

// What a call answered: its result, the character and index it left, and whether it made an error.
struct Answer {
  int result = 0;
  std::uint32_t character = 0xAAAAAAAA;
  std::size_t index = 0;
  bool error = false;
  bool operator==(const Answer&) const = default;
};

std::string describe(const Answer& answer) {
  return std::to_string(answer.result) + " U+" + std::to_string(answer.character) + " at " +
         std::to_string(answer.index) + (answer.error ? " with an error" : "");
}

template <typename Call>
Answer answerOf(Call&& call, std::size_t start) {
  Answer answer;
  answer.index = start;
  std::intptr_t* error = nullptr;
  answer.result = call(&answer.character, &answer.index, &error);
  answer.error = error != nullptr;
  if (error != nullptr) libunasOwn().errorFree(&error);
  return answer;
}

// The low surrogates tried with `high`: every one with the first and last two highs, else both ends and
// one that moves with the high, so that each bit of either half is tried.
std::vector<std::uint32_t> lowsWith(std::uint32_t high) {
  if (high <= 0xD801 || high >= 0xDBFE) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t low = 0xDC00; low <= 0xDFFF; ++low) all.push_back(low);
    return all;
  }
  return {0xDC00, 0xDC01, 0xDC00 + (high * 7) % 0x400, 0xDFFE, 0xDFFF};
}

// Valid pairs across the range, from either byte order of a stream and from a string, anywhere in their
// input, come out as the reference decoder (ICU) decodes them, and the index moves past the pair.
TEST(LoadedUtf16Characters, EveryValidPairIsTheReferencesCodePoint) {
  if (!libunaLoaded()) GTEST_SKIP() << kEvtxLibraryName << " cannot be loaded or lacks libuna's calls";
  std::size_t wrong = 0;
  for (std::uint32_t high = 0xD800; high <= 0xDBFF; ++high) {
    for (const std::uint32_t low : lowsWith(high)) {
      const std::vector<std::uint16_t> units = {u'x', static_cast<std::uint16_t>(high),
                                                static_cast<std::uint16_t>(low)};
      std::int32_t at = 1;
      UChar32 expected = 0;
      U16_NEXT(reinterpret_cast<const UChar*>(units.data()), at, 3, expected);
      for (const int order : {kUtf16LittleEndianStream, kUtf16BigEndianStream}) {
        const std::vector<std::uint8_t> stream = streamOf(units, order);
        const Answer answer = answerOf(
            [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
              return libuna_unicode_character_copy_from_utf16_stream(c, stream.data(), stream.size(), i,
                                                                     order, e);
            },
            2);
        if (!(answer == Answer{1, static_cast<std::uint32_t>(expected), 6, false}) && wrong++ < 8)
          ADD_FAILURE() << "stream " << order << " " << high << " " << low << ": " << describe(answer);
      }
      const Answer answer = answerOf(
          [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
            return libuna_unicode_character_copy_from_utf16(c, units.data(), units.size(), i, e);
          },
          1);
      if (!(answer == Answer{1, static_cast<std::uint32_t>(expected), 3, false}) && wrong++ < 8)
        ADD_FAILURE() << "string " << high << " " << low << ": " << describe(answer);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// Every unit outside the surrogates, answered here without libuna, is what libuna answers for it: the
// character, the index and no error, last in its input or followed by another unit, in both orders.
TEST(LoadedUtf16Characters, AUnitOutsideTheSurrogatesIsLibunasAnswer) {
  if (!libunaLoaded()) GTEST_SKIP() << kEvtxLibraryName << " cannot be loaded or lacks libuna's calls";
  const Libuna& own = libunasOwn();
  std::size_t wrong = 0;
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    if (value >= 0xD800 && value <= 0xDFFF) continue;
    for (const std::size_t length : {std::size_t{1}, std::size_t{2}}) {
      const std::vector<std::uint16_t> units(length, static_cast<std::uint16_t>(value));
      for (const int order : {kUtf16LittleEndianStream, kUtf16BigEndianStream}) {
        const std::vector<std::uint8_t> stream = streamOf(units, order);
        const auto call = [&](StreamCall decode) {
          return answerOf(
              [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
                return decode(c, stream.data(), stream.size(), i, order, e);
              },
              0);
        };
        const Answer ours = call(&libuna_unicode_character_copy_from_utf16_stream);
        if (!(ours == call(own.stream)) && wrong++ < 8)
          ADD_FAILURE() << "stream " << value << ": " << describe(ours);
      }
      const auto call = [&](StringCall decode) {
        return answerOf([&](std::uint32_t* c, std::size_t* i,
                            std::intptr_t** e) { return decode(c, units.data(), units.size(), i, e); },
                        0);
      };
      const Answer ours = call(&libuna_unicode_character_copy_from_utf16);
      if (!(ours == call(own.string)) && wrong++ < 8)
        ADD_FAILURE() << "string " << value << ": " << describe(ours);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// A high surrogate before something other than a low one is U+FFFD alone: what follows it is read next
// (libuna took it along, losing the letter, or the pair a second high surrogate begins).
TEST(LoadedUtf16Characters, AStrayHighSurrogateTakesNothingAfterIt) {
  if (!libunaLoaded()) GTEST_SKIP() << kEvtxLibraryName << " cannot be loaded or lacks libuna's calls";
  const struct {
    const char* what;
    std::vector<std::uint16_t> units;
    std::uint32_t next;  // what the call after it reads
  } cases[] = {
      {"a high surrogate before a letter", {0xD83D, u'A'}, u'A'},
      {"two high surrogates", {0xD83D, 0xD83D, 0xDE00}, 0x1F600},
      {"a high surrogate before a NUL", {0xD83D, 0}, 0},
  };
  for (const auto& item : cases) {
    for (const int order : {kUtf16LittleEndianStream, kUtf16BigEndianStream}) {
      const std::vector<std::uint8_t> stream = streamOf(item.units, order);
      const auto decode = [&](std::size_t at) {
        return answerOf(
            [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
              return libuna_unicode_character_copy_from_utf16_stream(c, stream.data(), stream.size(), i,
                                                                     order, e);
            },
            at);
      };
      const Answer first = decode(0);
      EXPECT_EQ(first, (Answer{1, 0xFFFD, 2, false})) << item.what << ", order " << order;
      EXPECT_EQ(decode(2).character, item.next) << item.what << ", order " << order;
    }
    const auto decode = [&](std::size_t at) {
      return answerOf(
          [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
            return libuna_unicode_character_copy_from_utf16(c, item.units.data(), item.units.size(), i, e);
          },
          at);
    };
    EXPECT_EQ(decode(0), (Answer{1, 0xFFFD, 1, false})) << item.what;
    EXPECT_EQ(decode(1).character, item.next) << item.what;
  }
}

// Everything left to libuna, and the units outside the surrogates, are libuna's own answer, to the result,
// the character, the index and the error: lone, reversed and doubled surrogates, other characters, input cut
// short, an index at or past the end, an unknown byte order, a size past libuna's limit and missing
// arguments.
TEST(LoadedUtf16Characters, EverythingElseIsLibunasOwnAnswer) {
  if (!libunaLoaded()) GTEST_SKIP() << kEvtxLibraryName << " cannot be loaded or lacks libuna's calls";
  const struct {
    const char* what;
    std::vector<std::uint16_t> units;
    std::size_t start;  // in units
  } cases[] = {
      {"a lone high surrogate at the end", {u'x', 0xD83D}, 1},
      {"a lone low surrogate", {0xDE00, u'A'}, 0},
      {"a reversed pair", {0xDE00, 0xD83D}, 0},
      {"a letter", {u'A', 0xD83D, 0xDE00}, 0},
      {"a character of the plane's top", {0xFFFF}, 0},
      {"a NUL", {0}, 0},
      {"an index at the end", {0xD83D, 0xDE00}, 2},
      {"an index past the end", {0xD83D, 0xDE00}, 5},
      {"nothing", {}, 0},
  };
  const Libuna& own = libunasOwn();
  for (const auto& item : cases) {
    const std::vector<std::uint16_t>& units = item.units;
    const std::size_t start = item.start;
    const char* what = item.what;
    for (const int order : {kUtf16LittleEndianStream, kUtf16BigEndianStream, static_cast<int>('x')}) {
      std::vector<std::uint8_t> stream = streamOf(units, order);
      // Cut short inside the last unit, too: a pair of three bytes, a unit of one.
      for (const std::size_t size : {stream.size(), stream.size() > 0 ? stream.size() - 1 : 0}) {
        const auto call = [&](StreamCall decode) {
          return answerOf([&](std::uint32_t* c, std::size_t* i,
                              std::intptr_t** e) { return decode(c, stream.data(), size, i, order, e); },
                          2 * start);
        };
        const Answer ours = call(&libuna_unicode_character_copy_from_utf16_stream);
        EXPECT_EQ(ours, call(own.stream))
            << what << ", order " << order << ", " << size << " bytes: " << describe(ours);
      }
    }
    const auto call = [&](StringCall decode) {
      return answerOf([&](std::uint32_t* c, std::size_t* i,
                          std::intptr_t** e) { return decode(c, units.data(), units.size(), i, e); },
                      start);
    };
    const Answer ours = call(&libuna_unicode_character_copy_from_utf16);
    EXPECT_EQ(ours, call(own.string)) << what << ": " << describe(ours);
  }

  const std::vector<std::uint16_t> pair = {0xD83D, 0xDE00};
  const std::vector<std::uint8_t> stream = streamOf(pair, kUtf16LittleEndianStream);
  const std::size_t beyond = std::size_t{PTRDIFF_MAX} + 1;
  for (const std::size_t size : {beyond, std::size_t{SIZE_MAX}}) {
    const auto streamCall = [&](StreamCall decode) {
      return answerOf(
          [&](std::uint32_t* c, std::size_t* i, std::intptr_t** e) {
            return decode(c, stream.data(), size, i, kUtf16LittleEndianStream, e);
          },
          0);
    };
    EXPECT_EQ(streamCall(&libuna_unicode_character_copy_from_utf16_stream), streamCall(own.stream)) << size;
    const auto stringCall = [&](StringCall decode) {
      return answerOf([&](std::uint32_t* c, std::size_t* i,
                          std::intptr_t** e) { return decode(c, pair.data(), size, i, e); },
                      0);
    };
    EXPECT_EQ(stringCall(&libuna_unicode_character_copy_from_utf16), stringCall(own.string)) << size;
  }

  // Missing arguments: refused with an error, as libuna refuses them.
  std::size_t index = 0;
  std::uint32_t character = 0;
  for (const bool noCharacter : {true, false}) {
    std::intptr_t* error = nullptr;
    EXPECT_EQ(libuna_unicode_character_copy_from_utf16_stream(
                  noCharacter ? nullptr : &character, stream.data(), stream.size(),
                  noCharacter ? &index : nullptr, kUtf16LittleEndianStream, &error),
              -1);
    EXPECT_NE(error, nullptr);
    own.errorFree(&error);
    EXPECT_EQ(libuna_unicode_character_copy_from_utf16(noCharacter ? nullptr : &character, pair.data(), 2,
                                                       noCharacter ? &index : nullptr, &error),
              -1);
    EXPECT_NE(error, nullptr);
    own.errorFree(&error);
  }
  std::intptr_t* error = nullptr;
  EXPECT_EQ(libuna_unicode_character_copy_from_utf16_stream(&character, nullptr, 4, &index,
                                                            kUtf16LittleEndianStream, &error),
            -1);
  EXPECT_NE(error, nullptr);
  own.errorFree(&error);
  EXPECT_EQ(libuna_unicode_character_copy_from_utf16(&character, nullptr, 2, &index, &error), -1);
  EXPECT_NE(error, nullptr);
  own.errorFree(&error);
}

// The library's own string calls reach this executable's definitions (exported from it): a stream of
// characters outside the plane becomes a string of the same units, where libuna alone makes U+1F201
// of U+1F600 and the single unit U+FC01 of U+10000.
TEST(LoadedUtf16Characters, TheLoadedLibraryDecodesThroughThem) {
  if (!libunaLoaded()) GTEST_SKIP() << kEvtxLibraryName << " cannot be loaded or lacks libuna's calls";
  using StringSize = int (*)(const std::uint8_t*, std::size_t, int, std::size_t*, std::intptr_t**);
  using StringCopy =
      int (*)(std::uint16_t*, std::size_t, const std::uint8_t*, std::size_t, int, std::intptr_t**);
  const auto size = reinterpret_cast<StringSize>(
      ::dlsym(libunasOwn().library, "libuna_utf16_string_size_from_utf16_stream"));
  const auto copy = reinterpret_cast<StringCopy>(
      ::dlsym(libunasOwn().library, "libuna_utf16_string_copy_from_utf16_stream"));
  ASSERT_NE(size, nullptr);
  ASSERT_NE(copy, nullptr);
  const std::vector<std::uint16_t> units = {0xD83D, 0xDE00, u'a', 0xD800, 0xDC00, 0xDBFF, 0xDFFF, 0};
  for (const int order : {kUtf16LittleEndianStream, kUtf16BigEndianStream}) {
    const std::vector<std::uint8_t> stream = streamOf(units, order);
    std::size_t needed = 0;
    ASSERT_EQ(size(stream.data(), stream.size(), order, &needed, nullptr), 1) << order;
    ASSERT_EQ(needed, units.size()) << order;
    std::vector<std::uint16_t> string(units.size(), 0xAAAA);
    ASSERT_EQ(copy(string.data(), string.size(), stream.data(), stream.size(), order, nullptr), 1) << order;
    EXPECT_EQ(string, units) << order;
  }
}

}  // namespace
}  // namespace qv
