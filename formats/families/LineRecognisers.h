#pragma once
// Small tests on one line of text, shared by content detection, context preparation and the parsers.
// They look at a bounded prefix of the line and never allocate (except splitSampleLines).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "core/text/find/CharClass.h"

namespace qv {

struct TextSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool empty() const { return end <= begin; }
};

inline constexpr std::size_t kMaxPrefixExtras = 3;

struct BracketedPrefix {
  bool matched = false;
  TextSpan timestamp;
  TextSpan level;
  bool hasLogger = false;
  TextSpan logger;
  std::uint32_t extraCount = 0;       // further bracketed tokens counted (up to 3)
  TextSpan extras[kMaxPrefixExtras];  // as many as the caller asked for
  std::uint32_t messageStart = 0;
};

struct LineHeader {
  bool bracketed = false;
  bool complete = false;  // timestamp and level found, and the line starts with a timestamp
  bool hasTimestamp = false;
  bool hasLevel = false;
  bool hasLogger = false;
  bool hasThread = false;
  TextSpan timestamp;
  TextSpan level;
  TextSpan logger;
  TextSpan thread;  // "[name]" between the level and a dotted logger
  std::uint32_t extraCount = 0;
  TextSpan extras[kMaxPrefixExtras];
  std::uint32_t messageStart = 0;
};

enum class ScriptTraceLineClass : std::uint8_t {
  Empty = 0,
  TimeMarker = 1,
  Load = 2,
  LinesFetched = 3,
  Plain = 4,
  StatementError = 5,
  Other = 6,
};

struct ScriptTraceLine {
  ScriptTraceLineClass lineClass = ScriptTraceLineClass::Empty;
  // Positions in the given text: the number of lines fetched, the statement's name, or the " << " arrow
  // (begin only).
  TextSpan span;
};

inline constexpr std::size_t kNoLineLimit = std::numeric_limits<std::size_t>::max();

// The non-empty lines of `text`; a line ends at CR, LF or CR LF. With `skipFirst` the text up to the
// first break is dropped (a sample from the middle of a file starts inside a line).
std::vector<std::u16string_view> splitSampleLines(std::u16string_view text,
                                                  std::size_t maxLines = kNoLineLimit,
                                                  bool skipFirst = false);

// The position of the first `c` from `from`, or the text's length: the end of a token that runs to it.
inline std::size_t findOrEnd(std::u16string_view text, char16_t c, std::size_t from) {
  return std::min(text.find(c, from), text.size());
}

bool startsWithIsoDate(std::u16string_view text);
bool startsWithTimestamp(std::u16string_view text);
// The same tests of a line that is ASCII alone, read as its bytes.
bool startsWithTimestamp(std::string_view asciiText);
bool isTimeOfDay(std::u16string_view text);
bool isBsdSyslogHeader(std::u16string_view text);
bool recognizeRequestLine(std::u16string_view text);

BracketedPrefix parseBracketedPrefix(std::u16string_view text, std::size_t maxExtras = kMaxPrefixExtras);
LineHeader analyzeLineHeader(std::u16string_view text, std::size_t maxExtras = kMaxPrefixExtras);
// analyzeLineHeader's time alone (bracketed, complete, the timestamp, and whether there is a level),
// without reading the thread, the logger and the message start; the level's place is given only for a
// bracketed prefix, where it is read anyway.
LineHeader analyzeLineHeaderTime(std::u16string_view text);
// The same of a line that is ASCII alone, read as its bytes.
LineHeader analyzeLineHeaderTime(std::string_view asciiText);
// analyzeLineHeaderTime with the level's place, as analyzeLineHeader gives it, on every kind of head.
LineHeader analyzeLineHeaderTimeAndLevel(std::u16string_view text);
// analyzeLineHeader(text).complete, without reading the thread, the logger and the message start.
bool lineHeaderComplete(std::u16string_view text);
bool lineHeaderComplete(std::string_view asciiText);
ScriptTraceLine classifyScriptTraceLine(std::u16string_view text);
// Whether classifyScriptTraceLine gives the line TimeMarker, the rest of its tests left out.
bool isScriptTraceTimeMarker(std::u16string_view text);

}  // namespace qv
