#include "documents/alerts/RequiredLiteral.h"

#include <algorithm>
#include <vector>

#include "core/text/CharClass.h"

namespace qv {

namespace {

// Case-insensitive matching (simple case mapping, or the regular-expression engine's caseless sets)
// pairs an ASCII letter only with its other ASCII case and with four characters beyond ASCII: the dotted
// capital I, the dotless i, the long s and the Kelvin sign. Folding those onto the ASCII lower case makes
// every caseless match of an ASCII literal an exact match of the folded texts. Other characters beyond
// ASCII have case partners we do not track: a caseless literal never holds them.
char16_t foldUnit(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 32);
  switch (unit) {
    case 0x0130:
    case 0x0131:
      return u'i';
    case 0x017F:
      return u's';
    case 0x212A:
      return u'k';
    default:
      return unit;
  }
}

bool caselessLiteralUnit(char16_t unit) {
  return unit < 0x80;
}

// The longest run of units that `keep` accepts.
std::u16string longestRun(std::u16string_view text, bool (*keep)(char16_t)) {
  std::u16string_view best;
  for (std::size_t i = 0; i < text.size();) {
    if (!keep(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && keep(text[end])) ++end;
    if (end - i > best.size()) best = text.substr(i, end - i);
    i = end;
  }
  return std::u16string(best);
}

std::optional<RequiredLiteral> literalFromRuns(const std::vector<std::u16string>& runs, bool matchCase) {
  RequiredLiteral best;
  best.matchCase = matchCase;
  for (const std::u16string& run : runs) {
    std::u16string candidate = matchCase ? run : longestRun(run, caselessLiteralUnit);
    if (candidate.size() > best.text.size()) best.text = std::move(candidate);
  }
  if (best.text.empty()) return std::nullopt;
  if (!matchCase) std::transform(best.text.begin(), best.text.end(), best.text.begin(), foldUnit);
  return best;
}

bool isAsciiAlnum(char16_t c) {
  return isAsciiDigit(c) || isAsciiLetter(c);
}

// Reads the literal runs of a pattern's top-level sequence. Anything it does not understand ends the
// analysis without a literal: an unknown construct must never be taken for literal text.
class RegexRuns {
 public:
  explicit RegexRuns(std::u16string_view pattern) : p_(pattern) {}

  std::optional<std::vector<std::u16string>> read() {
    while (i_ < p_.size()) {
      if (!step()) return std::nullopt;
    }
    endRun();
    return runs_;
  }

 private:
  bool step() {
    const char16_t c = p_[i_];
    switch (c) {
      case u'|':
      case u')':
        return false;
      case u'(':
        return group();
      case u'[':
        return charClass();
      case u'\\':
        return escape();
      case u'.':
      case u'^':
      case u'$':
        ++i_;
        endRun();
        return skipQuantifier();
      case u'*':
      case u'+':
      case u'?':
      case u'{':
        return false;  // a quantifier without an atom before it
      default:
        return literal(isHighSurrogate(c) && i_ + 1 < p_.size() && isLowSurrogate(p_[i_ + 1]) ? 2 : 1);
    }
  }

  // A literal character of `units` units; a quantifier after it decides whether it stays required.
  bool literal(std::size_t units) {
    const std::u16string_view atom = p_.substr(i_, units);
    i_ += units;
    auto quantifier = readQuantifier();
    if (!quantifier) return false;
    if (quantifier->present && quantifier->min == 0) {
      endRun();
      return true;
    }
    run_ += atom;
    if (quantifier->present) endRun();  // repeated: the text after it is not adjacent
    return true;
  }

  struct Quantifier {
    bool present = false;
    std::uint64_t min = 1;
  };

  std::optional<Quantifier> readQuantifier() {
    if (i_ >= p_.size()) return Quantifier{};
    Quantifier q;
    const char16_t c = p_[i_];
    if (c == u'*' || c == u'?') {
      q = {true, 0};
      ++i_;
    } else if (c == u'+') {
      q = {true, 1};
      ++i_;
    } else if (c == u'{') {
      auto counted = countedQuantifier();
      if (!counted) return std::nullopt;
      q = *counted;
    } else {
      return q;
    }
    if (i_ < p_.size() && (p_[i_] == u'?' || p_[i_] == u'+')) ++i_;  // lazy or possessive
    return q;
  }

  // {n}, {n,}, {n,m} or {,m}; any other brace is refused, since the engine may read it as literal text.
  std::optional<Quantifier> countedQuantifier() {
    std::size_t j = i_ + 1;
    std::uint64_t min = 0;
    bool digits = false;
    while (j < p_.size() && isAsciiDigit(p_[j])) {
      min = std::min<std::uint64_t>(min * 10 + (p_[j] - u'0'), 1'000'000);
      digits = true;
      ++j;
    }
    if (j < p_.size() && p_[j] == u',') {
      ++j;
      while (j < p_.size() && isAsciiDigit(p_[j])) ++j;
    } else if (!digits) {
      return std::nullopt;
    }
    if (j >= p_.size() || p_[j] != u'}') return std::nullopt;
    i_ = j + 1;
    return Quantifier{true, min};
  }

  bool skipQuantifier() {
    auto quantifier = readQuantifier();
    if (!quantifier) return false;
    if (quantifier->present) endRun();
    return true;
  }

  // A group is passed over whole (what it must match is not tracked); inline options and verbs change
  // how the rest is read and end the analysis.
  bool group() {
    if (i_ + 1 < p_.size() && p_[i_ + 1] == u'*') return false;
    if (i_ + 2 < p_.size() && p_[i_ + 1] == u'?') {
      const char16_t kind = p_[i_ + 2];
      const bool known = kind == u':' || kind == u'=' || kind == u'!' || kind == u'<' || kind == u'>' ||
                         kind == u'|' || kind == u'\'' || kind == u'P';
      if (!known) return false;
    }
    int depth = 0;
    for (; i_ < p_.size(); ++i_) {
      const char16_t c = p_[i_];
      if (c == u'\\') {
        if (i_ + 1 < p_.size() && p_[i_ + 1] == u'Q') return false;
        ++i_;
      } else if (c == u'[') {
        if (!skipClass()) return false;
        --i_;
      } else if (c == u'(') {
        ++depth;
      } else if (c == u')' && --depth == 0) {
        ++i_;
        endRun();
        return skipQuantifier();
      }
    }
    return false;
  }

  bool charClass() {
    if (!skipClass()) return false;
    endRun();
    return skipQuantifier();
  }

  // Moves past a character class; a "]" right after the opening (or after "^") is literal.
  bool skipClass() {
    std::size_t j = i_ + 1;
    if (j < p_.size() && p_[j] == u'^') ++j;
    if (j < p_.size() && p_[j] == u']') ++j;
    for (; j < p_.size(); ++j) {
      const char16_t c = p_[j];
      if (c == u'\\') {
        if (j + 1 < p_.size() && p_[j + 1] == u'Q') return false;
        ++j;
      } else if (c == u'[' && j + 1 < p_.size() && p_[j + 1] == u':') {
        const std::size_t close = p_.find(u":]", j + 2);
        if (close == std::u16string_view::npos) return false;
        j = close + 1;
      } else if (c == u']') {
        i_ = j + 1;
        return true;
      }
    }
    return false;
  }

  bool escape() {
    if (i_ + 1 >= p_.size()) return false;
    const char16_t d = p_[i_ + 1];
    if (!isAsciiAlnum(d)) {
      // An escaped punctuation or other character stands for itself.
      ++i_;
      return literal(isHighSurrogate(d) && i_ + 1 < p_.size() && isLowSurrogate(p_[i_ + 1]) ? 2 : 1);
    }
    auto length = escapeLength(d);
    if (!length) return false;
    i_ += *length;
    endRun();
    return skipQuantifier();
  }

  // The units of an escape that does not stand for one literal character, or nothing when it is not
  // one we can measure.
  std::optional<std::size_t> escapeLength(char16_t d) const {
    const std::u16string_view simple = u"dDwWsShHvVRXNbBAzZGKEefnrta";
    if (simple.find(d) != std::u16string_view::npos) return 2;
    const std::size_t at = i_ + 2;
    switch (d) {
      case u'x':
        if (at < p_.size() && p_[at] == u'{') return braced(at);
        return 2 + hexRun(at, 2);
      case u'u':
        return hexRun(at, 4) == 4 ? std::optional<std::size_t>(6) : std::nullopt;
      case u'o':
      case u'p':
      case u'P':
        if (at < p_.size() && p_[at] == u'{') return braced(at);
        if (d != u'o' && at < p_.size() && isAsciiAlnum(p_[at])) return 3;
        return std::nullopt;
      case u'c':
        return at < p_.size() ? std::optional<std::size_t>(3) : std::nullopt;
      default:
        break;
    }
    if (isAsciiDigit(d)) {
      std::size_t j = at;
      while (j < p_.size() && isAsciiDigit(p_[j])) ++j;
      return j - i_;
    }
    return std::nullopt;  // \Q, \g, \k and whatever else: not measured
  }

  std::optional<std::size_t> braced(std::size_t open) const {
    const std::size_t close = p_.find(u'}', open);
    if (close == std::u16string_view::npos) return std::nullopt;
    return close + 1 - i_;
  }

  std::size_t hexRun(std::size_t from, std::size_t most) const {
    std::size_t n = 0;
    while (n < most && from + n < p_.size() && isHexDigit(p_[from + n])) ++n;
    return n;
  }

  void endRun() {
    if (!run_.empty()) runs_.push_back(std::move(run_));
    run_.clear();
  }

  std::u16string_view p_;
  std::size_t i_ = 0;
  std::u16string run_;
  std::vector<std::u16string> runs_;
};

}  // namespace

bool RequiredLiteral::containedIn(std::u16string_view line) const {
  if (matchCase) return line.find(text) != std::u16string_view::npos;
  if (text.empty()) return true;
  if (line.size() < text.size()) return false;
  for (std::size_t at = 0; at + text.size() <= line.size(); ++at) {
    std::size_t n = 0;
    while (n < text.size() && foldUnit(line[at + n]) == text[n]) ++n;
    if (n == text.size()) return true;
  }
  return false;
}

std::optional<RequiredLiteral> requiredLiteralOfText(std::u16string_view text, bool matchCase) {
  return literalFromRuns({std::u16string(text)}, matchCase);
}

std::optional<RequiredLiteral> requiredLiteralOfRegex(std::u16string_view pattern, bool matchCase) {
  auto runs = RegexRuns(pattern).read();
  if (!runs) return std::nullopt;
  return literalFromRuns(*runs, matchCase);
}

}  // namespace qv
