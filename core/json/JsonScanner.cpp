/*
 * Walks JSON as a state machine over UTF-16 units and tells a complete value from one cut off by
 * the end of the text and from an error. `scanJsonValue` runs a fresh `Scanner`: its loop skips
 * blanks, looks at one unit and lets the state decide what may stand there, while a fixed stack of
 * opening brackets takes the place of recursion. The helpers share `pos_` and move it only past
 * units they accept, so after Invalid it points at the offending one. `isJsonContainerText` trims
 * its text, then asks the same scan for a value with nothing after it.
 */
#include "core/json/JsonScanner.h"

#include <array>
#include <cstddef>

#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxScanDepth = 64;

using Outcome = JsonScanOutcome;

// One value from the start of the text, with a fixed stack of open containers.
class Scanner {
 public:
  explicit Scanner(std::u16string_view text) : text_(text) {}

  // Complete leaves `pos()` just after the value, Invalid at the offending unit.
  Outcome scan();
  std::size_t pos() const { return pos_; }

 private:
  // ArrayStart and ObjectStart are separate from Value and Key so that a closing bracket may
  // follow the opening one but not a comma: `[]` passes, while `[1,]` meets `]` in Value and is
  // Invalid.
  enum class State { Value, ArrayStart, Key, ObjectStart, AfterKey, AfterValue };

  bool atEnd() const { return pos_ >= text_.size(); }
  Outcome openContainer(char16_t opener, State& state);
  Outcome closeContainer(State& state);
  Outcome value(State& state);
  Outcome string();
  Outcome number();
  Outcome literal();

  std::u16string_view text_;
  std::size_t pos_ = 0;
  std::array<char16_t, kMaxScanDepth> open_{};
  std::size_t depth_ = 0;
};

Outcome Scanner::scan() {
  State state = State::Value;
  for (;;) {
    // Tested before blanks are skipped, so `pos_` stays right after the value and a text that ends
    // there is Complete, not Incomplete.
    if (state == State::AfterValue && depth_ == 0) return Outcome::Complete;
    while (!atEnd() && isJsonSpace(text_[pos_])) ++pos_;
    if (atEnd()) return Outcome::Incomplete;
    const char16_t c = text_[pos_];
    Outcome outcome = Outcome::Complete;  // the step succeeded; go on
    switch (state) {
      case State::ArrayStart:
        if (c == u']') {
          outcome = closeContainer(state);
          break;
        }
        [[fallthrough]];
      case State::Value:
        outcome = value(state);
        break;
      case State::ObjectStart:
        if (c == u'}') {
          outcome = closeContainer(state);
          break;
        }
        [[fallthrough]];
      case State::Key:
        if (c != u'"') return Outcome::Invalid;
        ++pos_;
        outcome = string();
        // Set even if `string()` failed; the check after the switch returns before the state is
        // used again.
        state = State::AfterKey;
        break;
      case State::AfterKey:
        if (c != u':') return Outcome::Invalid;
        ++pos_;
        state = State::Value;
        break;
      case State::AfterValue: {
        // `depth_` is at least 1 here, because the top of the loop returns for AfterValue at depth
        // 0.
        const bool inObject = open_[depth_ - 1] == u'{';
        if (c == u',') {
          ++pos_;
          state = inObject ? State::Key : State::Value;
        } else if (c == (inObject ? u'}' : u']')) {
          outcome = closeContainer(state);
        } else {
          return Outcome::Invalid;
        }
        break;
      }
    }
    if (outcome != Outcome::Complete) return outcome;
  }
}

Outcome Scanner::openContainer(char16_t opener, State& state) {
  // Tested before the push, so the index into `open_` stays below its size, and before `pos_`
  // moves, so the position is the bracket itself.
  if (depth_ == kMaxScanDepth) return Outcome::Invalid;
  open_[depth_++] = opener;
  ++pos_;
  state = opener == u'{' ? State::ObjectStart : State::ArrayStart;
  return Outcome::Complete;
}

// Callers have already matched the closing bracket to the innermost open one. The closed container
// is itself a finished value, hence AfterValue for whatever encloses it.
Outcome Scanner::closeContainer(State& state) {
  --depth_;
  ++pos_;
  state = State::AfterValue;
  return Outcome::Complete;
}

Outcome Scanner::value(State& state) {
  const char16_t c = text_[pos_];
  if (c == u'{' || c == u'[') return openContainer(c, state);
  state = State::AfterValue;
  if (c == u'"') {
    ++pos_;
    return string();
  }
  if (c == u'-' || isAsciiDigit(c)) return number();
  return literal();
}

// Starts after the opening quote and on Complete stops after the closing one. Unpaired surrogates
// pass.
Outcome Scanner::string() {
  while (!atEnd()) {
    const char16_t c = text_[pos_];
    if (c < 0x20) return Outcome::Invalid;
    ++pos_;
    if (c == u'"') return Outcome::Complete;
    if (c != u'\\') continue;
    if (atEnd()) return Outcome::Incomplete;
    const char16_t escaped = text_[pos_];
    if (escaped == u'u') {
      ++pos_;
      for (int i = 0; i < 4; ++i, ++pos_) {
        if (atEnd()) return Outcome::Incomplete;
        if (!isHexDigit(text_[pos_])) return Outcome::Invalid;
      }
    } else if (std::u16string_view(u"\"\\/bfnrt").find(escaped) == std::u16string_view::npos) {
      return Outcome::Invalid;
    } else {
      ++pos_;
    }
  }
  return Outcome::Incomplete;
}

// The end of the text also ends a number: `12` is Complete, but `12.` and `-` are Incomplete.
Outcome Scanner::number() {
  // Each required digit: the end of the text there is incomplete, another character invalid.
  const auto requireDigit = [this] {
    if (atEnd()) return Outcome::Incomplete;
    return isAsciiDigit(text_[pos_]) ? Outcome::Complete : Outcome::Invalid;
  };
  const auto skipDigits = [this] {
    while (!atEnd() && isAsciiDigit(text_[pos_])) ++pos_;
  };
  if (text_[pos_] == u'-') ++pos_;
  if (auto outcome = requireDigit(); outcome != Outcome::Complete) return outcome;
  // Nothing but a fraction or exponent may follow a leading 0. In `01` the number ends after the
  // `0`: inside an array the `1` is then Invalid, at the top level it is trailing text.
  if (text_[pos_++] != u'0') skipDigits();
  if (!atEnd() && text_[pos_] == u'.') {
    ++pos_;
    if (auto outcome = requireDigit(); outcome != Outcome::Complete) return outcome;
    skipDigits();
  }
  if (!atEnd() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
    ++pos_;
    if (!atEnd() && (text_[pos_] == u'+' || text_[pos_] == u'-')) ++pos_;
    if (auto outcome = requireDigit(); outcome != Outcome::Complete) return outcome;
    skipDigits();
  }
  return Outcome::Complete;
}

Outcome Scanner::literal() {
  std::u16string_view spelling;
  switch (text_[pos_]) {
    case u't':
      spelling = u"true";
      break;
    case u'f':
      spelling = u"false";
      break;
    case u'n':
      spelling = u"null";
      break;
    default:
      return Outcome::Invalid;
  }
  // `tru` is Incomplete and `trux` is Invalid at the `x`.
  for (const char16_t expected : spelling) {
    if (atEnd()) return Outcome::Incomplete;
    if (text_[pos_] != expected) return Outcome::Invalid;
    ++pos_;
  }
  return Outcome::Complete;
}

}  // namespace

JsonValueScan scanJsonValue(std::u16string_view text) {
  Scanner scanner(text);
  JsonValueScan scan;
  scan.outcome = scanner.scan();
  std::size_t pos = scanner.pos();
  if (scan.outcome == JsonScanOutcome::Complete) {
    while (pos < text.size() && isJsonSpace(text[pos])) ++pos;
    scan.trailingText = pos < text.size();
    scan.position = scan.trailingText ? pos : 0;
  } else {
    scan.position = scan.outcome == JsonScanOutcome::Incomplete ? text.size() : pos;
  }
  return scan;
}

namespace json {

bool isJsonContainerText(std::u16string_view text) {
  std::size_t first = 0;
  // Line breaks are not skipped here, so a text that starts with one fails the bracket test below.
  while (first < text.size() && (text[first] == u' ' || text[first] == u'\t' || text[first] == 0xFEFF)) {
    ++first;
  }
  std::size_t last = text.size();
  while (last > first && isJsonSpace(text[last - 1])) --last;
  const std::u16string_view body = text.substr(first, last - first);
  if (body.size() < 2 || (body[0] != u'{' && body[0] != u'[')) return false;
  const JsonValueScan scan = scanJsonValue(body);
  return scan.outcome == JsonScanOutcome::Complete && !scan.trailingText;
}

}  // namespace json
}  // namespace qv
