/*
 * Checks and splits the file masks and channel names a user types, and refuses bad ones with
 * either a readable sentence or an empty optional. parseFileMasks runs each piece through
 * checkFileMask, so a mask that gets a refusal text there also sinks the list here. Wildcard
 * characters pass all checks, since the matching itself is left to wildcardMatch.
 */
#include "ai/access/AccessMasks.h"

#include <algorithm>

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/Wildcard.h"

namespace qv {

namespace {

constexpr std::size_t kMaxChannelLength = 255;

// "/" is refused because a mask is held against a bare file name, never a path; "*" and "?" are
// absent from the list so that wildcards get through.
bool isRefusedMaskChar(char16_t c) {
  return c < 0x20 || std::u16string_view(u"\\/:|<>\"").find(c) != std::u16string_view::npos;
}

// Unlike for masks, "/" is let through: channel names may contain it, as in "Name/Operational".
bool isRefusedChannelChar(char16_t c) {
  return c < 0x20 || std::u16string_view(u"\\\"<>|:").find(c) != std::u16string_view::npos;
}

}  // namespace

Checked<void> checkFileMask(std::u16string_view mask) {
  const std::u16string_view trimmed = trimWideSpace(mask);
  if (trimmed.find_first_of(u"[]{}") == std::u16string_view::npos) return {};
  return Refusal{
      u"the file mask \"" + std::u16string(trimmed) +
      u"\" uses [ ] or { } - masks know only * (any characters) and ? (one character); character ranges "
      u"such as [5-8] and {a,b} lists are not supported and would match no file. Use ? for one character "
      u"(u_ex2611??.log) or several masks separated by ; (u_ex26115*.log;u_ex26116*.log)"};
}

std::optional<std::vector<std::u16string>> parseFileMasks(std::u16string_view text) {
  std::vector<std::u16string> masks;
  std::size_t start = 0;
  // The bound is inclusive so that a start just past a final separator is still valid; "*.log;
  // ;*.LOG," yields the pieces "*.log", "", "*.LOG" and "", and ends as the single mask "*.log".
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u";,", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view piece = trimWideSpace(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    // One bad piece refuses the whole list instead of being dropped, so a user never ends up with
    // fewer masks than were typed.
    if (piece.size() > kMaxFileMaskLength || std::any_of(piece.begin(), piece.end(), isRefusedMaskChar) ||
        !checkFileMask(piece)) {
      return std::nullopt;
    }
    if (std::none_of(masks.begin(), masks.end(),
                     [&](const std::u16string& m) { return equalsIgnoreCase(m, piece); })) {
      masks.emplace_back(piece);
    }
  }
  // The limit counts what is left after repeats are dropped: 17 typed masks with one repeat still
  // pass.
  if (masks.empty() || masks.size() > kMaxFileMasks) return std::nullopt;
  return masks;
}

bool fileMaskMatches(std::u16string_view mask, std::u16string_view fileName) {
  return wildcardMatch(mask, fileName);
}

Checked<std::u16string> checkEventChannelName(std::u16string_view text) {
  const std::u16string_view name = trimWideSpace(text);
  std::u16string refusal;
  if (name.empty()) {
    refusal = u"Give an event-log channel (\"Journal\": the systemd journal).";
  } else if (name.size() > kMaxChannelLength) {
    // The number in this sentence is written out by hand and has to change together with
    // kMaxChannelLength.
    refusal = u"A channel name is at most 255 characters.";
  } else if (std::any_of(name.begin(), name.end(), isRefusedChannelChar)) {
    refusal =
        u"\"" + std::u16string(name) +
        u"\" is not a channel name: a channel such as \"Application\" or a pattern with * and ? - never "
        u"a path or a saved .evtx.";
  } else {
    return std::u16string(name);
  }
  return Refusal{std::move(refusal)};
}

bool isSecurityChannel(std::u16string_view channel) {
  // Here logins, sudo and authentication are logged to the journal.
  return equalsIgnoreCase(channel, u"Journal") || equalsIgnoreCase(channel, u"Security");
}

}  // namespace qv
