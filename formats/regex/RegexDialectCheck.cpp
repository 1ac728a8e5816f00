/*
 * Checks a profile pattern, rewrites it for the engine and reports the first problem with its
 * place. checkRegexDialect strips a leading "(?i)", lets DialectScan walk the rest once, and
 * compiles the scan's translation only if nothing was refused. Each scan method consumes one
 * construct, appends its translated form and returns the index to go on from. A refusal ends the
 * walk by returning the pattern's end.
 */
#include "formats/regex/RegexDialectCheck.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/regex/ProfileRegex.h"

namespace qv {
namespace {

constexpr std::u16string_view kCaselessFlag = u"(?i)";

// One pass over the pattern; stops at the first refusal.
class DialectScan {
 public:
  explicit DialectScan(std::u16string_view pattern) : pattern_(pattern) {}

  // False on a refusal, with `error` and `position` set.
  bool run(std::size_t start) {
    // Indexes count from the start of the whole pattern even when a leading flag is skipped, so
    // reported positions fit the text as the user wrote it.
    std::size_t i = start;
    while (i < pattern_.size() && ok_) i = step(i);
    // Several groups may still be open here; the innermost one, opened last, is reported.
    if (ok_ && !open_.empty()) refuse(u"unmatched '('", open_.back());
    return ok_;
  }

  std::u16string translated;
  std::vector<std::u16string> names;
  std::u16string error;
  std::size_t position = 0;

 private:
  std::size_t step(std::size_t i) {
    switch (pattern_[i]) {
      case u'\\':
        // Without a following character there is no pair to copy, and returning i + 2 would step
        // past the end.
        if (i + 1 == pattern_.size()) return refuse(u"'\\' at the end of the pattern", i);
        translated.append(pattern_.substr(i, 2));
        return i + 2;
      case u'(':
        return group(i);
      case u')':
        if (open_.empty()) return refuse(u"unmatched ')'", i);
        open_.pop_back();
        translated.push_back(u')');
        return i + 1;
      case u'[':
        return characterClass(i);
      default:
        translated.push_back(pattern_[i]);
        return i + 1;
    }
  }

  // The opening index is pushed before the kind of group is known, because look-aheads and
  // non-capturing groups need a closing parenthesis too. Only capturing groups add an entry to
  // names, which keeps its size equal to the group count.
  std::size_t group(std::size_t i) {
    open_.push_back(i);
    const std::size_t n = pattern_.size();
    if (i + 1 == n || pattern_[i + 1] != u'?') {
      names.emplace_back();
      translated.push_back(u'(');
      return i + 1;
    }
    if (i + 2 == n) return refuse(u"incomplete group", i);
    char16_t kind = pattern_[i + 2];
    char16_t after = i + 3 < n ? pattern_[i + 3] : u'\0';
    if (kind == u':' || kind == u'=' || kind == u'!') {
      translated.append(pattern_.substr(i, 3));
      return i + 3;
    }
    if (kind == u'<' && (after == u'=' || after == u'!')) {
      return refuse(u"look-behind (?<= / (?<! is not supported", i);
    }
    // The offsets skip "(?<" here and the longer "(?P<" below, so namedGroup sees the first
    // character of the name in both cases.
    if (kind == u'<') return namedGroup(i, i + 3);
    if (kind == u'P') {
      if (after != u'<') return refuse(u"unknown group construct", i);
      return namedGroup(i, i + 4);
    }
    return refuse(u"unknown group construct (?" + std::u16string(1, kind), i);
  }

  std::size_t namedGroup(std::size_t open, std::size_t nameStart) {
    std::size_t close = pattern_.find(u'>', nameStart);
    if (close == std::u16string_view::npos) return refuse(u"unterminated group name", open);
    std::u16string name(pattern_.substr(nameStart, close - nameStart));
    if (!isIdentifier(name)) return refuse(qv::format(u"invalid group name \"{}\"", name), nameStart);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      return refuse(qv::format(u"duplicate group name \"{}\"", name), nameStart);
    }
    names.push_back(std::move(name));
    translated.push_back(u'(');
    return close + 1;
  }

  // ECMAScript: the first unescaped "]" closes the class, even right after "[" or "[^" ("[]" is empty).
  std::size_t characterClass(std::size_t open) {
    std::size_t j = open + 1;
    if (j < pattern_.size() && pattern_[j] == u'^') ++j;
    while (j < pattern_.size() && pattern_[j] != u']') j += pattern_[j] == u'\\' ? 2 : 1;
    // The test is >= because skipping an escape can jump beyond the end: in "[a\" the index goes
    // from 2 to 4 in a text of 3 characters.
    if (j >= pattern_.size()) return refuse(u"unmatched '['", open);
    translated.append(pattern_.substr(open, j - open + 1));
    return j + 1;
  }

  // Stores the 0-based offset but words it 1-based: for "a)" position is 1 and the message ends in
  // "at position 2". The returned size stops the loop in run, and callers return it unchanged.
  std::size_t refuse(std::u16string_view message, std::size_t at) {
    ok_ = false;
    position = at;
    error = qv::format(u"{} at position {}", message, at + 1);
    return pattern_.size();
  }

  std::u16string_view pattern_;
  std::vector<std::size_t> open_;
  bool ok_ = true;
};

}  // namespace

CheckedPattern checkRegexDialect(std::u16string_view pattern) {
  CheckedPattern result;
  // The flag counts only at the very start. Anywhere else "(?i" reaches group and is refused as an
  // unknown construct.
  bool caseless = pattern.substr(0, kCaselessFlag.size()) == kCaselessFlag;
  DialectScan scan(pattern);
  if (!scan.run(caseless ? kCaselessFlag.size() : 0)) {
    result.error = std::move(scan.error);
    result.position = scan.position;
    return result;
  }
  // names has no entry for the whole match here, unlike the table compileCustomPattern builds, so
  // its size is the group count as it stands.
  auto compiled = compileProfileRegex(scan.translated, caseless, static_cast<int>(scan.names.size()));
  if (!compiled.code) {
    // The engine's error comes without an offset, so position stays unset.
    result.error = u"Invalid pattern: " + std::u16string(regexErrorText(static_cast<int>(compiled.error)));
    return result;
  }
  result.regex = std::make_shared<const RegexCode>(std::move(compiled.code));
  result.groupNames = std::move(scan.names);
  return result;
}

}  // namespace qv
