#pragma once
// What a text must hold for the structure scan to find a secret in it: a secret name's letters, the
// name of a program whose options take a password, a key file's private lines. Looked for in one pass
// over the text folded as names are compared (case, full-width forms, zero-width characters and the
// separators a name may hold inside all dropped), so that the scan's costlier readings run only on the
// texts that may hold a secret: most lines of a benign log hold none of these. A cue says "may hold";
// its absence is certain.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct SecretCues {
  bool names = false;         // a piece of a secret name
  bool commands = false;      // a program name of the command-line table
  bool privateLines = false;  // a key file's "Private-" lines
};

class SecretCueFinder {
 public:
  // `programs`: the program names whose command lines are read (as the text writes them).
  explicit SecretCueFinder(std::span<const std::u16string_view> programs);

  SecretCues find(std::u16string_view text) const;

 private:
  enum class Cue { Name, Command, PrivateLines };
  struct Piece {
    std::string text;  // folded, ASCII
    Cue cue;
    // Its first four units (fewer for a shorter piece) as one little-endian word, and the mask of those
    // units: most places that start like a piece are told apart by one compare, with no call.
    std::uint32_t head = 0;
    std::uint32_t headMask = 0;
  };
  // The pieces sorted by their first two units; those of the pair p are [pairStarts_[p], pairStarts_[p + 1]),
  // so that a place is compared only with the pieces that start as it does.
  std::vector<Piece> pieces_;
  std::vector<std::uint16_t> pairStarts_;
  // The first two units of some piece, of the kinds still wanted (by the bits of a Cue mask of those
  // wanted): most places start none, and once a kind is found its pieces need no more looking for. A bit
  // per two folded units read as one 16-bit word (pairWord), so that a place costs one load and one test.
  std::array<std::vector<std::uint64_t>, 8> firstPairs_;
  // The same pairs, coarser, as four tables of a byte's low and high halves (a byte shuffle each): a bit
  // per group of first units, set for a place whose first unit is of the group and whose second unit
  // follows some first unit of it. It may pass a place the table above turns away, never the reverse,
  // and tests 32 places in a few steps where the processor has AVX2: most places pass none.
  struct PairFilter {
    std::array<std::uint8_t, 16> firstLow{};
    std::array<std::uint8_t, 16> firstHigh{};
    std::array<std::uint8_t, 16> secondLow{};
    std::array<std::uint8_t, 16> secondHigh{};
  };
  std::array<PairFilter, 8> pairFilters_;
  void makePairFilters();
  void add(std::u16string_view piece, Cue cue);
  static unsigned cueBit(Cue cue) { return 1u << static_cast<unsigned>(cue); }
  static std::size_t pairWord(const char* at) {
    std::uint16_t word = 0;
    std::memcpy(&word, at, 2);
    return word;
  }
  static std::size_t pairOf(char first, char second) {
    return (static_cast<unsigned char>(first) & 0x7Fu) * 128u + (static_cast<unsigned char>(second) & 0x7Fu);
  }
};

}  // namespace qv
