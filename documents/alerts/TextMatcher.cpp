/*
 * Picks one of two matchers behind a common interface by the `regex` flag: a plain substring
 * search, or a compiled expression with its match settings. Both cut the starting position to the
 * text length and answer a miss with an unfound result, not an error. Both reuse members from call
 * to call.
 */
#include "documents/alerts/TextMatcher.h"

#include <algorithm>

#include "core/regex/Regex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/CaseText.h"

namespace qv {

namespace {

class LiteralMatcher : public TextMatcher {
 public:
  LiteralMatcher(std::u16string_view needle, bool matchCase)
      : needle_(matchCase ? std::u16string(needle) : toLowerCopy(needle)), matchCase_(matchCase) {}

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    from = std::min<std::uint64_t>(from, text.size());
    std::u16string_view subject = text;
    if (!matchCase_) {
      // The whole text is folded, not just the part after `from`, so positions carry over: "AB"
      // sought in "ABcab" from 1 is found at 3 to 5. An empty needle matches at `from` with no
      // length.
      folded_ = toLowerCopy(text);
      subject = folded_;
    }
    const std::size_t at = subject.find(needle_, from);
    if (at == std::u16string_view::npos) return TextMatch{};
    return TextMatch{at, at + needle_.size(), true};
  }

 private:
  std::u16string needle_;
  bool matchCase_;
  std::u16string folded_;
};

class RegexMatcher : public TextMatcher {
 public:
  RegexMatcher(std::unique_ptr<RegexCode> code, RegexMatchSettings settings)
      : code_(std::move(code)), settings_(std::move(settings)) {}

  Result<TextMatch> find(std::u16string_view text, std::uint64_t from) override {
    auto matched = settings_.match(text, std::min<std::uint64_t>(from, text.size()));
    if (!matched) return matched.error();
    if (!*matched) return TextMatch{};
    const auto span = settings_.group(0);
    if (!span) return TextMatch{};
    return TextMatch{span->begin, span->end, true};
  }

 private:
  // Declared before the settings, so it is destroyed after them.
  std::unique_ptr<RegexCode> code_;  // the settings point into it
  RegexMatchSettings settings_;
};

}  // namespace

Result<std::unique_ptr<TextMatcher>> makeTextMatcher(std::u16string_view text, bool regex, bool matchCase,
                                                     std::u16string* message) {
  if (!regex) return std::unique_ptr<TextMatcher>(std::make_unique<LiteralMatcher>(text, matchCase));
  auto compiled = compileRegex(text, matchCase, message);
  if (!compiled) return compiled.error();
  // The code gets its heap address before the settings are created from it, so moving the pointer
  // into the matcher leaves them valid.
  auto code = std::make_unique<RegexCode>(std::move(*compiled));
  auto settings = RegexMatchSettings::create(*code);
  if (!settings) return settings.error();
  return std::unique_ptr<TextMatcher>(std::make_unique<RegexMatcher>(std::move(code), std::move(*settings)));
}

}  // namespace qv
