#include "ai/redaction/PrivateKeyMarkers.h"

namespace qv {

namespace {

constexpr std::u16string_view kPemBlockOpening = u"-----BEGIN ";
constexpr std::u16string_view kPemBlockClosing = u"-----END ";
constexpr std::u16string_view kPemBlockMarkerEnd = u"PRIVATE KEY-----";

bool markerEndFollows(std::u16string_view line, std::size_t markerStart, std::size_t startLength) {
  return line.find(kPemBlockMarkerEnd, markerStart + startLength) != std::u16string_view::npos;
}

}  // namespace

bool opensPrivateKeyBlock(std::u16string_view line) {
  for (std::size_t at = line.find(kPemBlockOpening); at != std::u16string_view::npos;
       at = line.find(kPemBlockOpening, at + 1)) {
    if (markerEndFollows(line, at, kPemBlockOpening.size()) &&
        line.find(kPemBlockClosing, at + kPemBlockOpening.size()) == std::u16string_view::npos) {
      return true;
    }
  }
  return false;
}

std::optional<std::size_t> privateKeyBlockEnd(std::u16string_view line) {
  for (std::size_t at = line.find(kPemBlockClosing); at != std::u16string_view::npos;
       at = line.find(kPemBlockClosing, at + 1)) {
    if (markerEndFollows(line, at, kPemBlockClosing.size())) return at;
  }
  return std::nullopt;
}

}  // namespace qv
