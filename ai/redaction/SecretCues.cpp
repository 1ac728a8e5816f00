#include "ai/redaction/SecretCues.h"

#include <algorithm>
#include <array>
#include "ai/redaction/SecretNames.h"

namespace qv {

namespace {

// A name may hold these inside ("pass_word", "x-api-key"): dropped, so that a name's words run
// together as the name test joins them.
bool isInnerSeparator(char16_t c) {
  return c == u'_' || c == u'-' || c == u'.';
}

// What an ASCII unit is folded to: its lower case, or 0 where it is dropped.
constexpr std::array<char, 128> kAsciiFolded = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char c : {'_', '-', '.', '\0'}) table[static_cast<unsigned char>(c)] = 0;
  return table;
}();

// The text as the pieces are compared: one byte a unit, outside ASCII a blank. Kept per thread, so a
// text costs no allocation once the buffer has grown to the longest text seen.
void foldInto(std::u16string_view text, std::string& folded) {
  folded.resize(text.size());
  char* out = folded.data();
  for (const char16_t c : text) {
    if (c < 0x80) {
      *out = kAsciiFolded[c];
      out += *out != 0;
      continue;
    }
    if (isInvisibleUnit(c)) continue;
    const char16_t unit = foldedNameUnit(c);
    if (isInnerSeparator(unit)) continue;
    *out++ = unit < 0x80 ? static_cast<char>(unit) : ' ';
  }
  folded.resize(static_cast<std::size_t>(out - folded.data()));
}

}  // namespace

SecretCueFinder::SecretCueFinder(std::span<const std::u16string_view> programs) {
  for (const std::u16string_view piece : secretNamePieces()) add(piece, Cue::Name);
  for (const std::u16string_view program : programs) add(program, Cue::Command);
  add(u"private", Cue::PrivateLines);
  std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
    return pairOf(a.text[0], a.text[1]) < pairOf(b.text[0], b.text[1]);
  });
  pairStarts_.assign(128 * 128 + 1, 0);
  for (const Piece& piece : pieces_) ++pairStarts_[pairOf(piece.text[0], piece.text[1]) + 1];
  for (std::size_t pair = 0; pair < 128 * 128; ++pair) pairStarts_[pair + 1] += pairStarts_[pair];
}

void SecretCueFinder::add(std::u16string_view piece, Cue cue) {
  std::string folded;
  foldInto(piece, folded);
  if (folded.size() < 2) return;
  const auto first = static_cast<unsigned char>(folded[0]);
  const auto second = static_cast<unsigned char>(folded[1]);
  if (first >= 128 || second >= 128) return;
  const std::size_t pair = pairOf(folded[0], folded[1]);
  for (std::size_t wanted = 0; wanted < firstPairs_.size(); ++wanted)
    if ((wanted & cueBit(cue)) != 0) firstPairs_[wanted].set(pair);
  pieces_.push_back({std::move(folded), cue});
}

SecretCues SecretCueFinder::find(std::u16string_view text) const {
  thread_local std::string folded;
  foldInto(text, folded);
  SecretCues cues;
  const std::string_view view(folded);
  unsigned wanted = cueBit(Cue::Name) | cueBit(Cue::Command) | cueBit(Cue::PrivateLines);
  for (std::size_t at = 0; wanted != 0 && at + 1 < view.size(); ++at) {
    // Folded units are ASCII: the pair indexes the tables unchecked.
    const std::size_t pair = pairOf(view[at], view[at + 1]);
    if (!firstPairs_[wanted][pair]) continue;
    for (std::size_t p = pairStarts_[pair]; p < pairStarts_[pair + 1]; ++p) {
      const Piece& piece = pieces_[p];
      if ((wanted & cueBit(piece.cue)) == 0 || view.substr(at, piece.text.size()) != piece.text) continue;
      wanted &= ~cueBit(piece.cue);
      switch (piece.cue) {
        case Cue::Name:
          cues.names = true;
          break;
        case Cue::Command:
          cues.commands = true;
          break;
        case Cue::PrivateLines:
          cues.privateLines = true;
          break;
      }
    }
  }
  return cues;
}

}  // namespace qv
