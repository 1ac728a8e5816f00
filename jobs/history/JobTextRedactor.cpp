/*
 * Runs a text through the rules line by line, keeping rule state between the lines of one text but
 * not between texts, and puts the line breaks back.
 */
#include "jobs/history/JobTextRedactor.h"

namespace qv {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

JobTextRedactor::JobTextRedactor() {
  auto compiled = compileRedactionRules({}, {}, {});
  if (compiled) rules_ = std::move(*compiled);
}

std::u16string JobTextRedactor::redact(std::u16string_view text) {
  if (text.empty()) return {};
  if (!rules_) return std::u16string(kUncheckedJobTextMarker);
  // Each text stands alone: a key block opened in one must not swallow the next.
  rules_->clearCarriedState();
  std::u16string out;
  std::size_t start = 0;
  while (true) {
    // "a\r\nb" gives the pieces "a" and "b"; a lone \n does not split.
    const std::size_t end = text.find(kLineBreak, start);
    std::u16string piece(
        text.substr(start, end == std::u16string_view::npos ? text.size() - start : end - start));
    replacements_ += rules_->redactLine(piece);
    out += piece;
    if (end == std::u16string_view::npos) break;
    out += kLineBreak;
    start = end + kLineBreak.size();
  }
  rules_->clearCarriedState();
  return out;
}

}  // namespace qv
