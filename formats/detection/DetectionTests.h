#pragma once
// The small tests content detection is made of: shares of sample lines of one shape, split statistics of
// one delimiter, the kind of a whole document, and the texts that explain a candidate. Pure functions of
// their inputs; the line tests look at prefixes only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/detection/ContentDetection.h"
#include "formats/families/DelimiterSpec.h"
#include "formats/families/LayoutLearning.h"

namespace qv {

struct SplitBuffer;

using SampleLines = std::span<const std::u16string_view>;
using LineTest = bool (*)(std::u16string_view);

// ASCII letters (and digits); above 127 by the Unicode character classes.
bool isLetterChar(char16_t c);
bool isAlnumChar(char16_t c);

// Longer than 9 units and begins with dddd-dd-dd ("-" or "/").
bool beginsWithDate(std::u16string_view line);
// <date>T<time> stdout|stderr F|P <message>
bool looksLikeCriLine(std::u16string_view line);
// "<", 1 to 4 digits, ">", "1" and a space.
bool looksLikeSyslog5424(std::u16string_view line);
// "<" followed by "!", "?", ":", "_" or a letter.
bool looksLikeMarkupLine(std::u16string_view line);
// A web access line: host ... [time] "request" status ...; `combined` is set when a quoted referrer and
// user agent follow.
bool looksLikeAccessLogLine(std::u16string_view line, bool& combined);
// At least 3 key=value pairs (values may be double-quoted).
bool looksLikeKeyValueLine(std::u16string_view line);
// Begins with a date and holds at least 20 commas.
bool looksLikePgCsvRow(std::u16string_view line);

// Matching lines divided by lines; 0 for no lines.
double lineShare(SampleLines lines, LineTest test);
// Whether lineShare(lines, test) is at least `share`, reading lines only until that is settled: the lines
// of another format fail most tests, and a fifth of them failing settles a share of 0.8.
bool lineShareReaches(SampleLines lines, LineTest test, double share);
// The lines that are a bare time of day.
std::size_t countTimestampedLines(SampleLines lines);
double timeLineShare(SampleLines lines);
double cefLineShare(SampleLines lines);
double leefLineShare(SampleLines lines);
// Both shares from one reading of each line.
struct CefLeefShares {
  double cef = 0;
  double leef = 0;
};
CefLeefShares cefLeefLineShares(SampleLines lines);
// Whether each of those shares is at least `share`, reading lines only until both are settled.
struct CefLeefReach {
  bool cef = false;
  bool leef = false;
};
CefLeefReach cefLeefLinesReach(SampleLines lines, double share);
// The share of web access log lines; `combined` is set once any of them carries a quoted referrer and
// user agent, and stays set for the sample.
double accessLogLineShare(SampleLines lines, bool& combined);
// The share of HTTP request lines.
double requestLineShare(SampleLines lines);
// The share of lines that begin with a date and hold at least 20 commas.
double pgCsvLineShare(SampleLines lines);

// Lines that are no JSON value themselves but carry a JSON object after their start.
std::size_t countEmbeddedJsonLines(SampleLines lines);

struct SplitStatistics {
  std::uint64_t evaluated = 0;
  std::uint64_t columns = 0;  // the most frequent field count; the larger on a tie
  std::uint64_t columnLines = 0;
  std::uint64_t badQuoteLines = 0;
  std::uint64_t sentenceLines = 0;
  bool stoppedEarly = false;
};

// Splits each line with `delimiters`; stops early once fewer than `wantedShare` of the lines can still split.
SplitStatistics sampleLineStatistics(SampleLines lines, const DelimiterSpec& delimiters, double wantedShare);
// Every part after the first starts with a space, none is quoted, and at least half still hold a space.
bool partsReadAsSentences(std::u16string_view line, const SplitBuffer& parts);

// 0 neither, 1 JSON, 2 JSON Lines, 3 XML, 4 HTML.
FormatKind detectDocumentKind(std::u16string_view path, std::u16string_view head, std::u16string_view tail);

// Confidence from m lines that start a record out of n sampled lines, with the full confidence c.
std::int32_t recordStartConfidence(std::uint64_t matching, std::uint64_t sampled, std::int32_t full);

// Whether the share of lines that start with a timestamp, a space or a tab is at least `share`, reading
// lines only until that is settled.
bool timestampOrContinuationLinesReach(SampleLines lines, double share);

// One delimited format as the detector weighed it.
struct DelimitedCandidate {
  FormatKind kind = kFormatCsv;
  DelimiterSpec delimiters;
  SplitStatistics stats;
  std::uint64_t sampleLines = 0;
  std::int32_t score = 0;
  bool headerNamed = false;  // the first line names the columns
  bool readsAsSentences = false;
  std::u16string_view extension;  // the file's extension when it is one of the format's, else empty
  std::vector<FormatKind> ambiguousWith;

  double share() const;  // columnLines / evaluated; 0 when nothing was evaluated
};

// `other` has a positive score, as many columns as `best` and a share within 0.05 of it.
bool isNearTie(const DelimitedCandidate& best, const DelimitedCandidate& other);
std::vector<std::u16string> describeDelimitedSplit(const DelimitedCandidate& candidate);
// "tab", "space", "comma", "semicolon", "pipe", else the character in single quotes.
std::u16string delimiterName(char16_t delimiter);

// "timestamp, level, thread, component" for the layout's slots.
std::u16string appLogFieldOrderText(const AppLogLayout& layout);

void addDetectionCandidate(std::vector<DetectionCandidate>& candidates, FormatKind kind, std::int32_t score,
                           std::vector<std::u16string> reasons);

// `patterns` is a ";" list of wildcard patterns; an empty list or name matches nothing.
bool nameMatchesHints(std::u16string_view patterns, std::u16string_view fileName);
std::u16string_view fileNameView(std::u16string_view path);
std::u16string_view fileExtensionOf(std::u16string_view path);

}  // namespace qv
