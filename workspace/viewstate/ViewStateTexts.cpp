/*
 * Converts time position kinds, history modes and file ids to the text of the view state and back.
 * The naming functions give a word even for a number out of range, while the parsing functions
 * return nullopt for text they do not know, so such a number does not come back as itself.
 */
#include "workspace/viewstate/ViewStateTexts.h"

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

// The position of a word is its number, so reordering either table changes what saved text means.
constexpr std::array<std::u16string_view, 3> kTimeKinds = {u"instant", u"local", u"timeOfDay"};
constexpr std::array<std::u16string_view, 4> kHistories = {u"live", u"last", u"since", u"all"};

template <std::size_t N>
std::optional<std::uint8_t> indexOf(const std::array<std::u16string_view, N>& names,
                                    std::u16string_view text) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// File ids are written in lower case and read only so.
int lowerHexDigitValue(char16_t c) {
  return c >= u'A' && c <= u'F' ? -1 : hexDigitValue(c);
}

}  // namespace

std::u16string_view timePositionKindName(std::uint8_t kind) {
  return kind >= 1 && kind <= 3 ? kTimeKinds[kind - 1] : std::u16string_view(u"none");
}

std::optional<std::uint8_t> parseTimePositionKind(std::u16string_view text) {
  // Kinds start at 1 but the table at 0: "local" is found at index 1 and gives kind 2. "none" is
  // not in the table and gives nullopt.
  const auto index = indexOf(kTimeKinds, text);
  return index ? std::optional<std::uint8_t>(*index + 1) : std::nullopt;
}

std::u16string_view historyModeName(std::uint8_t mode) {
  return mode < kHistories.size() ? kHistories[mode] : kHistories[1];
}

std::optional<std::uint8_t> parseHistoryMode(std::u16string_view text) {
  return indexOf(kHistories, text);
}

std::u16string fileIdHex(const FileIdentity& identity) {
  std::u16string text;
  for (std::uint8_t byte : identity.fileId) text += format(u"{:02x}", byte);
  return text;
}

std::optional<std::array<std::uint8_t, 16>> parseFileIdHex(std::u16string_view text) {
  std::array<std::uint8_t, 16> bytes{};
  if (text.size() != bytes.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // High digit first: "a3" gives 10 * 16 + 3 = 163.
    const int high = lowerHexDigitValue(text[2 * i]);
    const int low = lowerHexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

}  // namespace qv
