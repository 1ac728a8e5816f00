/*
 * Converts a dated name pattern between its text form and its token list, and derives a listing
 * mask from the tokens. Parsing gathers literal characters and looks up each name between braces
 * by comparing it with the same generated names that printing uses, so the two directions stay in
 * step. Literals are added through appendLiteral, which keeps them merged; isOptionalSeparator
 * relies on that when it looks only at the direct neighbours of a token.
 */
#include "series/patterns/NamePattern.h"

#include "core/text/display/DisplayText.h"
#include "series/patterns/NameDigits.h"

namespace qv {

namespace {

using PatternToken = NamePattern::Token;
using PatternTokenKind = NamePattern::TokenKind;

// 0 stands for no separator and comes first, so the compact forms are tried before the separated
// ones.
constexpr char16_t kNameSeparators[] = {0, u'-', u'_', u'.'};

PatternToken variableToken(PatternTokenKind kind, char16_t separator = 0, std::uint8_t precision = 1,
                           NamePattern::DateOrder order = NamePattern::DateOrder::YearFirst) {
  PatternToken token;
  token.kind = kind;
  token.separator = separator;
  token.precision = precision;
  token.order = order;
  return token;
}

std::u16string timeTokenName(const PatternToken& token) {
  return timeOfDayPattern(token.precision, token.separator);
}

std::u16string tokenName(const PatternToken& token) {
  switch (token.kind) {
    case PatternTokenKind::Date:
      return dateTokenName(token.order, token.separator, token.twoDigitYear);
    case PatternTokenKind::Time:
      return timeTokenName(token);
    case PatternTokenKind::Counter:
      return u"N";
    case PatternTokenKind::Literal:
      break;
  }
  return {};
}

// The token a name between braces stands for, tried in the order the names are listed for users.
std::optional<PatternToken> tokenNamed(std::u16string_view name) {
  if (name == u"N") return variableToken(PatternTokenKind::Counter);
  for (const char16_t separator : kNameSeparators) {
    for (const auto order : {NamePattern::DateOrder::YearFirst, NamePattern::DateOrder::DayFirst}) {
      // Without a separator dateTokenName ignores the order, so a day-first compact date has no
      // name of its own.
      if (separator == 0 && order == NamePattern::DateOrder::DayFirst) continue;
      if (name == dateTokenName(order, separator, false)) {
        return variableToken(PatternTokenKind::Date, separator, 1, order);
      }
    }
  }
  // The loop above asks only for four-digit years, so the one two-digit form is handled apart.
  if (name == u"YYMMDD") {
    PatternToken token = variableToken(PatternTokenKind::Date);
    token.twoDigitYear = true;
    return token;
  }
  for (const char16_t separator : kNameSeparators) {
    // An hour alone has no place for a separator, so separated times start at two fields.
    for (std::uint8_t precision = separator == 0 ? 1 : 2; precision <= 3; ++precision) {
      if (name == timeOfDayPattern(precision, separator)) {
        return variableToken(PatternTokenKind::Time, separator, precision);
      }
    }
  }
  return std::nullopt;
}

// Reverses the brace handling of parseNamePattern: a literal "a{b" prints as "a{{b" and is read
// back as "a{b".
void appendBracesDoubled(std::u16string& out, std::u16string_view literal) {
  for (const char16_t c : literal) {
    out += c;
    if (c == u'{' || c == u'}') out += c;
  }
}

}  // namespace

std::u16string dateTokenName(NamePattern::DateOrder order, char16_t separator, bool twoDigitYear) {
  // `twoDigitYear` counts only here; separated dates have four-digit years whatever the flag says.
  if (separator == 0) return twoDigitYear ? u"YYMMDD" : u"YYYYMMDD";
  const bool dayFirst = order == NamePattern::DateOrder::DayFirst;
  switch (separator) {
    case u'-':
      return dayFirst ? u"DD-MM-YYYY" : u"YYYY-MM-DD";
    case u'_':
      return dayFirst ? u"DD_MM_YYYY" : u"YYYY_MM_DD";
    default:
      return dayFirst ? u"DD.MM.YYYY" : u"YYYY.MM.DD";
  }
}

// Any fault ends the parse with nullopt, with no partial pattern. A valid text has exactly one
// date, at most one time, which must come after the date, and at most one counter, which may stand
// on either side of it.
std::optional<NamePattern> parseNamePattern(std::u16string_view text) {
  NamePattern pattern;
  std::u16string pending;
  int dates = 0;
  int times = 0;
  int counters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
    // This test must come before the single-brace tests, or an escaped "{{" would be taken as the
    // start of a token.
    if ((c == u'{' || c == u'}') && doubled) {
      pending += c;
      ++i;
      continue;
    }
    if (c == u'}') return std::nullopt;
    if (c != u'{') {
      pending += c;
      continue;
    }
    const std::size_t close = text.find(u'}', i + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    // The literal before the brace must be stored first to keep the tokens in name order. It may
    // be empty, as between the parts of {YYYYMMDD}{N}, and then adds no token.
    pattern.appendLiteral(pending);
    pending.clear();
    auto token = tokenNamed(text.substr(i + 1, close - i - 1));
    if (!token) return std::nullopt;
    switch (token->kind) {
      case PatternTokenKind::Date:
        ++dates;
        break;
      case PatternTokenKind::Time:
        if (dates == 0) return std::nullopt;
        ++times;
        break;
      case PatternTokenKind::Counter:
        ++counters;
        break;
      case PatternTokenKind::Literal:
        break;
    }
    pattern.tokens.push_back(std::move(*token));
    // The loop's own increment then steps past the closing brace.
    i = close;
  }
  pattern.appendLiteral(pending);
  if (dates != 1 || times > 1 || counters > 1) return std::nullopt;
  return pattern;
}

std::u16string NamePattern::text() const {
  std::u16string out;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Literal) {
      appendBracesDoubled(out, token.text);
    } else {
      out += u'{';
      out += tokenName(token);
      out += u'}';
    }
  }
  return out;
}

std::u16string NamePattern::wildcardText() const {
  std::u16string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // For app_{YYYY-MM-DD}_{N}.log the date gives "*", and the optional "_" and the counter add no
    // second one, so the mask is app_*.log. Keeping the "_" would miss app_2026-10-14.log, which
    // match accepts.
    if (tokens[i].kind == TokenKind::Literal && !isOptionalSeparator(i)) {
      out += tokens[i].text;
    } else if (out.empty() || out.back() != u'*') {
      out += u'*';
    }
  }
  return out;
}

void NamePattern::appendLiteral(std::u16string_view literal) {
  if (literal.empty()) return;
  if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
    tokens.back().text += literal;
    return;
  }
  Token token;
  token.text = literal;
  tokens.push_back(std::move(token));
}

bool NamePattern::isOptionalSeparator(std::size_t index) const {
  // The first and last tokens lack a neighbour on one side; leaving here also keeps the index - 1
  // and index + 1 below in range.
  if (index == 0 || index + 1 >= tokens.size()) return false;
  const Token& token = tokens[index];
  if (token.kind != TokenKind::Literal || token.text.size() != 1 || !isDateSeparator(token.text[0])) {
    return false;
  }
  const TokenKind before = tokens[index - 1].kind;
  return (before == TokenKind::Date || before == TokenKind::Time) &&
         tokens[index + 1].kind == TokenKind::Counter;
}

std::optional<SeriesMode> parseAutoOffValue(std::u16string_view text) {
  if (text == u"auto") return SeriesMode::Auto;
  if (text == u"on") return SeriesMode::On;
  if (text == u"off") return SeriesMode::Off;
  return std::nullopt;
}

}  // namespace qv
