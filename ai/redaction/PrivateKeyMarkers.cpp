#include "ai/redaction/PrivateKeyMarkers.h"

#include "core/text/find/CharClass.h"
#include "core/text/find/UnitSearch.h"

namespace qv {

namespace {

// A parser may drop the dashes around a marker: the words alone mark it.
constexpr std::u16string_view kPemBlockOpening = u"BEGIN ";
constexpr std::u16string_view kPemBlockClosing = u"END ";
constexpr std::u16string_view kPemBlockMarkerEnd = u"PRIVATE KEY";

constexpr std::size_t kNoMarker = std::u16string_view::npos;

// The next place of `word` at or after `from` that no letter or digit comes right before.
std::size_t wordAt(std::u16string_view line, std::u16string_view word, std::size_t from) {
  for (std::size_t at = firstOfText(line, from, word); at != kNoMarker;
       at = firstOfText(line, at + 1, word)) {
    if (at == 0 || !(isAsciiLetter(line[at - 1]) || isAsciiDigit(line[at - 1]))) return at;
  }
  return kNoMarker;
}

bool markerEndFollows(std::u16string_view line, std::size_t markerStart, std::size_t startLength) {
  return line.find(kPemBlockMarkerEnd, markerStart + startLength) != kNoMarker;
}

}  // namespace

bool opensPrivateKeyBlock(std::u16string_view line) {
  for (std::size_t at = wordAt(line, kPemBlockOpening, 0); at != kNoMarker;
       at = wordAt(line, kPemBlockOpening, at + 1)) {
    if (markerEndFollows(line, at, kPemBlockOpening.size()) &&
        wordAt(line, kPemBlockClosing, at + kPemBlockOpening.size()) == kNoMarker) {
      return true;
    }
  }
  return false;
}

std::optional<std::size_t> privateKeyBlockEnd(std::u16string_view line) {
  for (std::size_t at = wordAt(line, kPemBlockClosing, 0); at != kNoMarker;
       at = wordAt(line, kPemBlockClosing, at + 1)) {
    if (markerEndFollows(line, at, kPemBlockClosing.size())) {
      // The dashes before the word belong to the marker.
      while (at > 0 && line[at - 1] == u'-') --at;
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace qv
