/*
 * Runs a small state machine over the text: `expect` says which token may come next, and a stack
 * of owed closers says which container it is in. scanJsonValue handles brackets, commas and colons
 * itself and hands strings, numbers and words to helpers that advance a shared `pos` and report a
 * Step. Running out of text is kept apart from a wrong character all the way up, and finish turns
 * the two into the outcome. Nesting lives in a vector, not in recursion, so deep input does not
 * grow the call stack.
 */
#include "formats/detection/ContentDetectionJsonScan.h"

#include <vector>

#include "core/text/CharClass.h"

namespace qv {

namespace {

// ValueOrClose and KeyOrClose hold only straight after an opening bracket. After a comma it is
// Value or Key, so the trailing comma in [1,] is invalid.
enum class Expect : std::uint8_t { Value, ValueOrClose, KeyOrClose, Key, Colon, CommaOrClose };

enum class Step : std::uint8_t { Done, Incomplete, Invalid };

// `pos` at the opening quote; leaves it after the closing one.
Step scanString(std::u16string_view text, std::size_t& pos) {
  ++pos;
  while (pos < text.size()) {
    char16_t c = text[pos];
    if (c == u'"') {
      ++pos;
      return Step::Done;
    }
    // A raw control character, line breaks included, cannot stand in a JSON string; `pos` stays on
    // it as the offending unit.
    if (c < 0x20) return Step::Invalid;
    if (c != u'\\') {
      ++pos;
      continue;
    }
    if (pos + 1 >= text.size()) return Step::Incomplete;
    char16_t escaped = text[pos + 1];
    if (escaped == u'u') {
      // Units 2 to 5 from the backslash are the four hex digits. The bound is tested before each
      // read, so a sample cut inside the escape is Incomplete, not Invalid.
      for (std::size_t i = 2; i < 6; ++i) {
        if (pos + i >= text.size()) return Step::Incomplete;
        if (!isHexDigit(text[pos + i])) {
          pos += i;
          return Step::Invalid;
        }
      }
      pos += 6;
    } else if (std::u16string_view(u"\"\\/bfnrt").find(escaped) != std::u16string_view::npos) {
      pos += 2;
    } else {
      ++pos;
      return Step::Invalid;
    }
  }
  return Step::Incomplete;
}

// `pos` must be on a minus or a digit. Each part needs a digit: "1.x" is Invalid with `pos` on the
// x, while "1." at the end of the text is Incomplete.
Step scanNumber(std::u16string_view text, std::size_t& pos) {
  auto digits = [&] {
    std::size_t start = pos;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
    return pos - start;
  };
  if (text[pos] == u'-') ++pos;
  if (pos >= text.size()) return Step::Incomplete;
  if (digits() == 0) return Step::Invalid;
  if (pos < text.size() && text[pos] == u'.') {
    ++pos;
    if (pos >= text.size()) return Step::Incomplete;
    if (digits() == 0) return Step::Invalid;
  }
  if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
    if (pos >= text.size()) return Step::Incomplete;
    if (digits() == 0) return Step::Invalid;
  }
  // A number at the very end may still go on.
  return pos >= text.size() ? Step::Incomplete : Step::Done;
}

// The first letter picks the word: "nul" at the end of the text is Incomplete, "nulx" is Invalid
// with `pos` on the x. A unit that starts none of the words is Invalid with `pos` unmoved.
Step scanLiteral(std::u16string_view text, std::size_t& pos) {
  for (std::u16string_view word :
       {std::u16string_view(u"true"), std::u16string_view(u"false"), std::u16string_view(u"null")}) {
    if (text[pos] != word[0]) continue;
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (pos + i >= text.size()) return Step::Incomplete;
      if (text[pos + i] != word[i]) {
        pos += i;
        return Step::Invalid;
      }
    }
    pos += word.size();
    return Step::Done;
  }
  return Step::Invalid;
}

Step scanScalar(std::u16string_view text, std::size_t& pos) {
  char16_t c = text[pos];
  if (c == u'"') return scanString(text, pos);
  if (c == u'-' || (c >= u'0' && c <= u'9')) return scanNumber(text, pos);
  return scanLiteral(text, pos);
}

JsonValueScan finish(Step step, std::size_t pos) {
  JsonValueScan scan;
  scan.outcome = step == Step::Incomplete ? JsonScanOutcome::Incomplete : JsonScanOutcome::Invalid;
  scan.position = pos;
  return scan;
}

}  // namespace

JsonValueScan scanJsonValue(std::u16string_view text) {
  std::vector<char16_t> open;  // the closers still owed, innermost last
  Expect expect = Expect::Value;
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && isJsonSpace(text[pos])) ++pos;
    if (pos >= text.size()) return finish(Step::Incomplete, pos);
    char16_t c = text[pos];
    bool valueDone = false;
    switch (expect) {
      case Expect::ValueOrClose:
      case Expect::Value:
        if (expect == Expect::ValueOrClose && c == u']') {
          open.pop_back();
          ++pos;
          valueDone = true;
        } else if (c == u'{') {
          open.push_back(u'}');
          ++pos;
          expect = Expect::KeyOrClose;
        } else if (c == u'[') {
          open.push_back(u']');
          ++pos;
          expect = Expect::ValueOrClose;
        } else {
          std::size_t start = pos;
          Step step = scanScalar(text, pos);
          if (step != Step::Done) return finish(step, step == Step::Invalid && pos == start ? start : pos);
          valueDone = true;
        }
        break;
      case Expect::KeyOrClose:
      case Expect::Key:
        if (expect == Expect::KeyOrClose && c == u'}') {
          open.pop_back();
          ++pos;
          valueDone = true;
        } else if (c == u'"') {
          Step step = scanString(text, pos);
          if (step != Step::Done) return finish(step, pos);
          expect = Expect::Colon;
        } else {
          return finish(Step::Invalid, pos);
        }
        break;
      case Expect::Colon:
        if (c != u':') return finish(Step::Invalid, pos);
        ++pos;
        expect = Expect::Value;
        break;
      case Expect::CommaOrClose:
        if (c == u',') {
          ++pos;
          // The innermost closer tells an object from an array. `open` is not empty here, because
          // the loop ends as soon as a value completes with nothing owed.
          expect = open.back() == u'}' ? Expect::Key : Expect::Value;
        } else if (c == open.back()) {
          open.pop_back();
          ++pos;
          valueDone = true;
        } else {
          return finish(Step::Invalid, pos);
        }
        break;
    }
    if (!valueDone) continue;
    if (open.empty()) break;
    expect = Expect::CommaOrClose;
  }
  JsonValueScan scan;
  scan.outcome = JsonScanOutcome::Complete;
  while (pos < text.size() && isJsonSpace(text[pos])) ++pos;
  // {"a":1} x gives trailingText with position 8, the x; white space alone after the value does
  // not count.
  scan.trailingText = pos < text.size();
  scan.position = scan.trailingText ? pos : 0;
  return scan;
}

}  // namespace qv
