/*
 * Compiles a pattern into a matcher that reports both the whole match and the part of it to
 * replace. A caller first sets the text, then asks for matches from an offset. Both searches read
 * the stored copy and leave their spans in the one settings object, so a group must be read before
 * the next match runs.
 */
#include "ai/redaction/SecretMatcher.h"

#include <algorithm>

#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::u16string_view kSecretGroupName = u"secret";

std::vector<std::uint32_t> secretGroupsOf(const RegexCode& code) {
  std::vector<std::uint32_t> groups;
  const std::vector<std::u16string> names = code.groupNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Group 0 is the whole match, so names[0] belongs to group 1: names {"", "secret"} give group
    // 2.
    if (names[i] == kSecretGroupName) groups.push_back(static_cast<std::uint32_t>(i + 1));
  }
  return groups;  // group order is ascending already
}

}  // namespace

SecretRegex::SecretRegex(RegexCode code, RegexMatchSettings settings, std::vector<std::uint32_t> secretGroups)
    : code_(std::move(code)), settings_(std::move(settings)), secretGroups_(std::move(secretGroups)) {}

void SecretRegex::setText(std::u16string_view text) {
  text_.assign(text);
}

// Never starts between the halves of a pair.
std::size_t SecretRegex::pairStart(std::size_t start) const {
  // A start past the end becomes the text's size, which the loop in cutShortFrom relies on to
  // stop. With a pair at 0 and 1, start 1 becomes 2.
  start = std::min(start, text_.size());
  if (start > 0 && start < text_.size() && isLowSurrogate(text_[start]) && isHighSurrogate(text_[start - 1]))
    ++start;
  return start;
}

Result<std::optional<std::size_t>> SecretRegex::cutShortFrom(std::size_t start) {
  start = pairStart(start);
  while (true) {
    auto reach = settings_.matchToEnd(text_, start);
    if (!reach) return reach.error();
    if (*reach == RegexMatchSettings::Reach::none) return std::optional<std::size_t>();
    const auto whole = settings_.group(0);
    if (!whole) return std::optional<std::size_t>();
    if (*reach == RegexMatchSettings::Reach::cutShort) return std::optional<std::size_t>(whole->begin);
    // A whole match that ends before the text does: the cut can only open one after it.
    const std::size_t next = pairStart(std::max(whole->end, whole->begin + 1));
    // An empty match at the very end gives next == start after clamping; without this test the
    // loop would repeat forever.
    if (next <= start || next > text_.size()) return std::optional<std::size_t>();
    start = next;
  }
}

Result<SecretMatch> SecretRegex::findFrom(std::size_t start) {
  start = pairStart(start);
  while (true) {
    auto matched = settings_.match(text_, start);
    if (!matched) return matched.error();
    if (!*matched) return SecretMatch{};
    const auto whole = settings_.group(0);
    if (!whole) return SecretMatch{};
    // For a* on "ba", the empty match at 0 is skipped and the search from 1 returns 1 to 2.
    if (whole->end > whole->begin) return matchAt(*whole);
    // An empty match is no secret: look again past it, never splitting a surrogate pair.
    std::size_t next = whole->begin + 1;
    if (whole->begin < text_.size() && isHighSurrogate(text_[whole->begin]) && next < text_.size() &&
        isLowSurrogate(text_[next])) {
      ++next;
    }
    if (next > text_.size()) return SecretMatch{};
    start = next;
  }
}

// The lowest-numbered "secret" group that took part wins, even when empty; if none did, the secret
// is the whole match.
SecretMatch SecretRegex::matchAt(const RegexSpan& whole) const {
  SecretMatch match{true, whole.begin, whole.end, whole.begin, whole.end};
  for (const std::uint32_t group : secretGroups_) {
    const auto span = settings_.group(group);
    if (span && span->end >= span->begin) {
      match.secretBegin = span->begin;
      match.secretEnd = span->end;
      break;
    }
  }
  return match;
}

Checked<std::unique_ptr<SecretMatcher>> makeSecretMatcher(std::u16string_view pattern, bool matchCase) {
  if (pattern.empty()) return Refusal{u"Type the regular expression"};
  // Duplicate names let a pattern give each alternative its own group named "secret".
  auto code = compileRegex(pattern, matchCase, kRegexDuplicateNames);
  if (!code) return code.refusal();
  // Groups and settings are both read from the code here, before it is moved into the matcher
  // below.
  auto groups = secretGroupsOf(*code);
  auto settings = RegexMatchSettings::create(*code);
  if (!settings) return Refusal{u"Out of memory for the regular expression"};
  return std::unique_ptr<SecretMatcher>(
      std::make_unique<SecretRegex>(std::move(*code), std::move(*settings), std::move(groups)));
}

}  // namespace qv
