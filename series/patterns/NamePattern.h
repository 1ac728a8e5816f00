#pragma once
// The fixed shape of a file name that rotates by date: literal text around one date, an optional time of
// day and an optional counter ("app_{YYYY-MM-DD}_{N}.log"). A plain value: parsing, printing and matching
// may run on any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/records/MonitoredSource.h"
#include "series/patterns/NameMatch.h"

namespace qv {

struct NamePattern {
  enum class TokenKind : std::uint8_t { Literal = 0, Date = 1, Time = 2, Counter = 3 };
  enum class DateOrder : std::uint8_t { YearFirst = 0, DayFirst = 1 };

  struct Token {
    TokenKind kind = TokenKind::Literal;
    std::u16string text;  // Literal tokens only
    DateOrder order = DateOrder::YearFirst;
    char16_t separator = 0;      // Date and Time tokens; 0 for none
    std::uint8_t precision = 1;  // Time tokens: 1 hours, 2 and minutes, 3 and seconds
    bool twoDigitYear = false;   // Date tokens: the year is 2000 + YY

    friend bool operator==(const Token&, const Token&) = default;
  };

  std::vector<Token> tokens;

  // The text form; parsing it gives an equal pattern.
  std::u16string text() const;
  // A folder-listing mask: one "*" for each variable part (and for a separator that may be left out).
  std::u16string wildcardText() const;
  // `name` without its folder.
  NameMatch match(std::u16string_view name) const;
  // Joins a trailing Literal, so that two Literals never follow each other; an empty text changes nothing.
  void appendLiteral(std::u16string_view literal);
  // A one-character '-', '.' or '_' Literal between a Date or Time and the Counter, which a name may
  // leave out together with the counter (log20261014.txt beside log20261014_001.txt).
  bool isOptionalSeparator(std::size_t index) const;
  // The fixed name a logging library keeps for the file still being written when it renames finished
  // ones by adding their date: app.log for app-{YYYY-MM-DD}_{HH-mm}.log. Empty when the pattern implies none.
  std::u16string impliedCurrentName() const;
  // "datetime" with a time token, else "date"; "+sequence" added when it has a counter.
  std::u16string_view rotationKeyKind() const;

  friend bool operator==(const NamePattern&, const NamePattern&) = default;
};

// The pattern of a text form, or nothing when the text is not a valid pattern; callers word the message.
std::optional<NamePattern> parseNamePattern(std::u16string_view text);

// "YYYYMMDD", "YYMMDD", "YYYY-MM-DD", "DD.MM.YYYY" ...: the token name of a date.
std::u16string dateTokenName(NamePattern::DateOrder order, char16_t separator, bool twoDigitYear);

// "auto", "on" or "off", exactly.
std::optional<SeriesMode> parseAutoOffValue(std::u16string_view text);

}  // namespace qv
