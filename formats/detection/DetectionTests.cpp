/*
 * Holds the line tests and sample measures that the detection steps build their scores from.
 * Single-line tests look for cheap marks of a format, and the share functions run them over a
 * sample. The "reach" variants answer whether a share is met and stop once the remaining lines
 * cannot change that. For delimited text, sampleLineStatistics gathers the column counts, and the
 * candidate helpers below compare splits and word the reasons. detectDocumentKind goes the other
 * way and calls the full detector.
 */
#include "formats/detection/DetectionTests.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/Format.h"
#include "core/json/JsonScanner.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/FindText.h"
#include "core/text/find/Wildcard.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

namespace {

constexpr std::size_t kAccessBracketReach = 80;
// A space and the three status digits, the least that must follow the request's closing quote.
constexpr std::size_t kAccessTailUnits = 4;
constexpr std::size_t kCombinedQuotes = 3;
constexpr std::size_t kPgCsvCommas = 20;
constexpr std::size_t kMinKeyValuePairs = 3;
constexpr double kNearTieShare = 0.05;
constexpr double kFullConfidenceShare = 0.08;
constexpr double kPartialConfidenceShare = 0.03;
constexpr std::int32_t kSingleLineConfidence = 65;
constexpr std::int32_t kPartialConfidence = 70;

constexpr std::u16string_view kSlotNames[] = {u"timestamp", u"level", u"component", u"thread", u"context"};

bool isKeyChar(char16_t c) {
  return isAlnumChar(c) || c == u'-' || c == u'.' || c == u'_';
}

// The extensions are given without their dot and compared in any case.
bool hasExtension(std::u16string_view path, std::initializer_list<std::u16string_view> extensions) {
  std::u16string_view extension = fileExtensionOf(path);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](std::u16string_view e) { return equalsIgnoreCase(extension, e); });
}

}  // namespace

// Tests one UTF-16 unit, so a letter stored as a surrogate pair is not seen as one. ASCII is
// answered without the ICU lookup.
bool isLetterChar(char16_t c) {
  if (c < 128) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  return u_isalpha(c);
}

bool isAlnumChar(char16_t c) {
  if (c < 128) return isLetterChar(c) || isAsciiDigit(c);
  return u_isalnum(c);
}

bool beginsWithDate(std::u16string_view line) {
  return startsWithIsoDate(line);
}

bool looksLikeCriLine(std::u16string_view line) {
  if (!beginsWithDate(line) || line.size() <= 19 || line[10] != u'T') return false;
  std::size_t space = line.find(u' ');
  if (space == std::u16string_view::npos) return false;
  // What follows the first space must look like "stdout F text": the stream name and its space
  // fill units 0 to 6, the F or P is unit 7 and another space unit 8.
  std::u16string_view rest = line.substr(space + 1);
  if (!rest.starts_with(u"stdout ") && !rest.starts_with(u"stderr ")) return false;
  return rest.size() > 8 && (rest[7] == u'F' || rest[7] == u'P') && rest[8] == u' ';
}

bool looksLikeSyslog5424(std::u16string_view line) {
  if (line.size() <= 4 || line[0] != u'<') return false;
  std::size_t digits = 0;
  while (1 + digits < line.size() && isAsciiDigit(line[1 + digits])) ++digits;
  // For "<34>1 " there are two digits, so `at` is 3 and the units 3 to 5 must be ">1 ". The bound
  // on at + 2 covers all three reads.
  if (digits < 1 || digits > 4) return false;
  std::size_t at = 1 + digits;
  return at + 2 < line.size() && line[at] == u'>' && line[at + 1] == u'1' && line[at + 2] == u' ';
}

bool looksLikeMarkupLine(std::u16string_view line) {
  if (line.size() <= 1 || line[0] != u'<') return false;
  char16_t c = line[1];
  return c == u'!' || c == u'?' || c == u':' || c == u'_' || isLetterChar(c);
}

// Looks for a bracketed part, then a quoted request, then a space and three digits. `combined` is
// only ever set to true, so the caller must start it at false and can pass the same flag for many
// lines.
bool looksLikeAccessLogLine(std::u16string_view line, bool& combined) {
  // Only the start can hold the bracket that counts; a long line without one is not read to its end.
  std::size_t open = findText(line.substr(0, std::min(line.size(), kAccessBracketReach + 2)), u" [");
  if (open == std::u16string_view::npos || open > kAccessBracketReach) return false;
  // The search starts after the " [" just found; `close + 3` then steps over the bracket, space
  // and quote to the request's first unit.
  std::size_t close = findText(line, u"] \"", open + 2);
  if (close == std::u16string_view::npos) return false;
  std::size_t requestEnd = findUnit(line, u'"', close + 3);
  // This length check is what allows the four reads of `after` below.
  if (requestEnd == std::u16string_view::npos || line.size() - requestEnd - 1 < kAccessTailUnits)
    return false;
  std::u16string_view after = line.substr(requestEnd + 1);
  if (after[0] != u' ' || !isAsciiDigit(after[1]) || !isAsciiDigit(after[2]) || !isAsciiDigit(after[3])) {
    return false;
  }
  // More than three quotes means at least two further quoted fields after the status.
  if (static_cast<std::size_t>(std::count(after.begin(), after.end(), u'"')) > kCombinedQuotes)
    combined = true;
  return true;
}

// Counts key=value pairs from the start and stops at the first word that is none. The pairs before
// it still count, so a=1 b=2 c=3 done passes, while a line that opens with free text fails at
// once.
bool looksLikeKeyValueLine(std::u16string_view line) {
  std::size_t pairs = 0;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && line[pos] == u' ') ++pos;
    if (pos >= line.size()) break;
    std::size_t keyEnd = pos;
    while (keyEnd < line.size() && isKeyChar(line[keyEnd])) ++keyEnd;
    if (keyEnd == pos || keyEnd >= line.size() || line[keyEnd] != u'=') break;
    pos = keyEnd + 1;
    // A key with nothing after its equals sign at the end of the line is a pair with an empty
    // value.
    if (pos >= line.size()) {
      ++pairs;
      break;
    }
    if (line[pos] == u'"') {
      ++pos;
      while (pos < line.size() && line[pos] != u'"') pos += line[pos] == u'\\' ? 2 : 1;
      // A backslash skips two units and may carry `pos` past the end, and a quote may never close;
      // the clamp brings both back to the line's length.
      pos = std::min(line.size(), pos + 1);
    } else {
      while (pos < line.size() && line[pos] != u' ') ++pos;
    }
    ++pairs;
  }
  return pairs >= kMinKeyValuePairs;
}

// Commas inside quoted fields are counted too, so this is a cheap hint and not a split.
bool looksLikePgCsvRow(std::u16string_view line) {
  return beginsWithDate(line) &&
         static_cast<std::size_t>(std::count(line.begin(), line.end(), u',')) >= kPgCsvCommas;
}

double lineShare(SampleLines lines, LineTest test) {
  if (lines.empty()) return 0;
  std::size_t matching = 0;
  for (std::u16string_view line : lines) matching += test(line);
  return static_cast<double>(matching) / static_cast<double>(lines.size());
}

namespace {

// The fewest of `count` lines whose share, as lineShare divides, is at least `share`; count + 1 when no
// number of them is.
std::size_t linesForShare(std::size_t count, double share) {
  const auto n = static_cast<double>(count);
  // The estimate from the product may be off by rounding, so the two loops correct it with the
  // same division that lineShare uses. For 3 lines and a share of 0.5 it starts at 1, and as 1/3
  // is too small it ends at 2. `count` must not be 0; the callers answer an empty sample first.
  std::size_t need = std::min(count, static_cast<std::size_t>(std::max(0.0, std::floor(share * n))));
  while (need > 0 && static_cast<double>(need - 1) / n >= share) --need;
  while (need <= count && static_cast<double>(need) / n < share) ++need;
  return need;
}

// Whether `matching` of the first `read` of `count` lines settle a share that needs `need` lines: 1 reached,
// -1 out of reach, 0 not settled yet.
int shareSettled(std::size_t matching, std::size_t read, std::size_t count, std::size_t need) {
  // With 10 lines and 8 needed, three misses at the start settle it: 0 + 7 is below 8. Once
  // settled, an answer stays the same however the later lines turn out.
  if (matching >= need) return 1;
  return matching + (count - read) < need ? -1 : 0;
}

// Whether the line holds "CEF:" and "LEEF:", as {cef, leef}. Both end in "EF:": one search finds either.
CefLeefReach cefLeefMarks(std::u16string_view line) {
  constexpr std::u16string_view kEnding = u"EF:";
  CefLeefReach marks;
  // The units before each hit tell the two apart: a C makes it CEF, an L and an E make it LEEF.
  // Hits that fit neither are passed by, and the search ends early once both marks are found.
  for (std::size_t at = findText(line, kEnding);
       at != std::u16string_view::npos && !(marks.cef && marks.leef); at = findText(line, kEnding, at + 1)) {
    marks.cef = marks.cef || (at >= 1 && line[at - 1] == u'C');
    marks.leef = marks.leef || (at >= 2 && line[at - 2] == u'L' && line[at - 1] == u'E');
  }
  return marks;
}

// Whether the lines that pass `test` make at least `share` of them; the reading stops once that is settled.
template <typename Test>
bool linesReach(SampleLines lines, double share, Test&& test) {
  // An empty sample has a share of 0, so it reaches only a wanted share of 0 or less, in line with
  // lineShare.
  if (lines.empty()) return 0.0 >= share;
  const std::size_t need = linesForShare(lines.size(), share);
  std::size_t matching = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Asked before the line is tested, so `i` is the number of lines already read. `test` may
    // therefore not be run on every line and should not be relied on for side effects.
    const int settled = shareSettled(matching, i, lines.size(), need);
    if (settled != 0) return settled > 0;
    matching += test(lines[i]);
  }
  return matching >= need;
}

// An indented line is taken as the continuation of a record; an empty line counts as neither.
bool startsWithTimestampOrBlank(std::u16string_view line) {
  return !line.empty() && (isSpaceOrTab(line[0]) || startsWithTimestamp(line));
}

}  // namespace

bool lineShareReaches(SampleLines lines, LineTest test, double share) {
  return linesReach(lines, share, test);
}

std::size_t countTimestampedLines(SampleLines lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), isTimeOfDay));
}

double timeLineShare(SampleLines lines) {
  if (lines.empty()) return 0;
  return static_cast<double>(countTimestampedLines(lines)) / static_cast<double>(lines.size());
}

// Both shares come from one pass, and a line holding both marks counts for each. cefLineShare and
// leefLineShare each make this whole pass again, so a caller that needs both is better served
// here.
CefLeefShares cefLeefLineShares(SampleLines lines) {
  if (lines.empty()) return {};
  std::size_t cef = 0;
  std::size_t leef = 0;
  for (std::u16string_view line : lines) {
    const CefLeefReach marks = cefLeefMarks(line);
    cef += marks.cef;
    leef += marks.leef;
  }
  const auto n = static_cast<double>(lines.size());
  return {static_cast<double>(cef) / n, static_cast<double>(leef) / n};
}

CefLeefReach cefLeefLinesReach(SampleLines lines, double share) {
  if (lines.empty()) return {0.0 >= share, 0.0 >= share};
  const std::size_t need = linesForShare(lines.size(), share);
  std::size_t cef = 0;
  std::size_t leef = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int cefSettled = shareSettled(cef, i, lines.size(), need);
    const int leefSettled = shareSettled(leef, i, lines.size(), need);
    // Reading goes on until both answers are settled. The one settled first keeps being counted,
    // which cannot turn it around.
    if (cefSettled != 0 && leefSettled != 0) return {cefSettled > 0, leefSettled > 0};
    const CefLeefReach marks = cefLeefMarks(lines[i]);
    cef += marks.cef;
    leef += marks.leef;
  }
  return {cef >= need, leef >= need};
}

double cefLineShare(SampleLines lines) {
  return cefLeefLineShares(lines).cef;
}

double leefLineShare(SampleLines lines) {
  return cefLeefLineShares(lines).leef;
}

// Every line is tested, with no early stop, so that `combined` also reflects a match late in the
// sample.
double accessLogLineShare(SampleLines lines, bool& combined) {
  if (lines.empty()) return 0;
  std::size_t matching = 0;
  for (std::u16string_view line : lines) matching += looksLikeAccessLogLine(line, combined);
  return static_cast<double>(matching) / static_cast<double>(lines.size());
}

double requestLineShare(SampleLines lines) {
  return lineShare(lines, recognizeRequestLine);
}

double pgCsvLineShare(SampleLines lines) {
  return lineShare(lines, looksLikePgCsvRow);
}

std::size_t countEmbeddedJsonLines(SampleLines lines) {
  std::size_t count = 0;
  for (std::u16string_view line : lines) {
    // Searching from index 1 passes over a brace that opens the line. Lines that are JSON as a
    // whole but contain a nested brace are dropped by the container test below.
    std::size_t brace = findUnit(line, u'{', 1);
    if (brace == std::u16string_view::npos || findText(line, u"\":", brace) == std::u16string_view::npos)
      continue;
    count += !json::isJsonContainerText(line);
  }
  return count;
}

// Tells prose with commas from data. `parts` must be the split of this same `line`. A quoted part
// after the first, or one without a leading space, rules it out at once; otherwise at least half
// the parts must hold several words. "could not open file, trying again" passes, "a, b, c" does
// not.
bool partsReadAsSentences(std::u16string_view line, const SplitBuffer& parts) {
  if (parts.columns.empty()) return false;
  std::size_t counting = 0;
  for (std::size_t i = 0; i < parts.columns.size(); ++i) {
    const SplitColumn& column = parts.columns[i];
    if (i > 0 && (column.quoted || column.begin >= line.size() || line[column.begin] != u' ')) return false;
    std::u16string_view text = parts.columnText(line, i);
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    counting += text.find(u' ') != std::u16string_view::npos;
  }
  return counting * 2 >= parts.columns.size();
}

// Finds the field count shared by the most lines. Lines with broken quotes are counted as
// evaluated but stay out of the histogram, which lowers the share. After an early stop the figures
// describe only the lines read so far.
SplitStatistics sampleLineStatistics(SampleLines lines, const DelimiterSpec& delimiters, double wantedShare) {
  SplitStatistics stats;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> histogram;  // field count, lines
  SplitBuffer& buffer = threadSplitBuffer();
  std::uint64_t failed = 0;
  const double all = static_cast<double>(lines.size());
  for (std::u16string_view line : lines) {
    splitDelimited(line, delimiters, buffer);
    ++stats.evaluated;
    if (buffer.unterminatedQuote || buffer.strayText) {
      ++stats.badQuoteLines;
      ++failed;
    } else {
      std::uint64_t fields = buffer.columns.size();
      auto slot =
          std::find_if(histogram.begin(), histogram.end(), [&](const auto& h) { return h.first == fields; });
      if (slot == histogram.end()) {
        histogram.emplace_back(fields, 1);
      } else {
        ++slot->second;
      }
      if (fields <= 1) {
        // Only lines that can belong to no multi-column split are failures. Lines with differing
        // counts of two or more are not, so a sample that runs to its end may still fall short of
        // the wanted share.
        ++failed;
      } else if (partsReadAsSentences(line, buffer)) {
        ++stats.sentenceLines;
      }
    }
    // Stops when even a perfect rest could not reach the share. With 10 lines and 0.8 wanted, two
    // failures leave exactly 0.8 and the third ends it. A wanted share of 0 reads everything.
    if (wantedShare > 0 && (all - static_cast<double>(failed)) / all < wantedShare) {
      stats.stoppedEarly = true;
      break;
    }
  }
  for (const auto& [fields, count] : histogram) {
    // When two counts cover equally many lines, the larger number of columns wins.
    if (count > stats.columnLines || (count == stats.columnLines && fields > stats.columns)) {
      stats.columns = fields;
      stats.columnLines = count;
    }
  }
  return stats;
}

// Reduces the detected kind to HTML, XML, JSON, JSON lines or text. A leading angle bracket
// settles it without running the detector, and the JSON-based log kinds come back as JSON lines.
FormatKind detectDocumentKind(std::u16string_view path, std::u16string_view head, std::u16string_view tail) {
  std::u16string_view trimmed = trimAsciiSpace(head);
  if (trimmed.starts_with(u'<')) {
    bool html = startsWithNoCase(trimmed, u"<!doctype html") || startsWithNoCase(trimmed, u"<html") ||
                hasExtension(path, {u"html", u"htm", u"xhtml"});
    return html ? kFormatHtml : kFormatXml;
  }
  bool linesExtension = hasExtension(path, {u"jsonl", u"ndjson"});
  switch (detectFormatKind(path, head, tail)) {
    case kFormatJson:
      return linesExtension ? kFormatJsonl : kFormatJson;
    case kFormatJsonl:
    case kFormatDocker:
    case kFormatClef:
    case kFormatPgJson:
      return kFormatJsonl;
    default:
      // An empty start (a file still being written) is taken at its name.
      return trimmed.empty() && linesExtension ? kFormatJsonl : kFormatText;
  }
}

// Small shares are enough, so a sample with few record starts among many lines still counts. Of
// 100 lines, 8 matches give `full` and 5 give 70. Two matches in 10 lines also give 70, as `full`
// needs three, and one match in two lines gives 0.
std::int32_t recordStartConfidence(std::uint64_t matching, std::uint64_t sampled, std::int32_t full) {
  if (matching == 0) return 0;
  if (sampled == 1) return kSingleLineConfidence;
  double share = static_cast<double>(matching) / static_cast<double>(sampled);
  if (matching >= 3 && share >= kFullConfidenceShare) return full;
  if (matching < 2) return 0;
  return share >= kPartialConfidenceShare ? kPartialConfidence : 0;
}

bool timestampOrContinuationLinesReach(SampleLines lines, double share) {
  return lineShareReaches(lines, startsWithTimestampOrBlank, share);
}

double DelimitedCandidate::share() const {
  return stats.evaluated == 0 ? 0
                              : static_cast<double>(stats.columnLines) / static_cast<double>(stats.evaluated);
}

bool isNearTie(const DelimitedCandidate& best, const DelimitedCandidate& other) {
  return other.score > 0 && other.stats.columns == best.stats.columns &&
         other.share() > best.share() - kNearTieShare;
}

std::u16string delimiterName(char16_t delimiter) {
  switch (delimiter) {
    case u'\t':
      return u"tab";
    case u' ':
      return u"space";
    case u',':
      return u"comma";
    case u';':
      return u"semicolon";
    case u'|':
      return u"pipe";
    default:
      return qv::format(u"'{}'", std::u16string_view(&delimiter, 1));
  }
}

// Reads `ambiguousWith` as it stands, so ties must be worked out before the reasons are written.
std::vector<std::u16string> describeDelimitedSplit(const DelimitedCandidate& candidate) {
  std::vector<std::u16string> reasons;
  const SplitStatistics& stats = candidate.stats;
  std::u16string name = delimiterName(candidate.delimiters.delimiter);
  // After an early stop the column figures cover part of the sample, so the text gives how far the
  // reading went instead.
  if (stats.stoppedEarly) {
    reasons.push_back(
        qv::format(u"most records do not split into the same 2+ columns by {} (stopped after {} of {})", name,
                   stats.evaluated, candidate.sampleLines));
  } else {
    reasons.push_back(qv::format(
        u"{}/{} records split into {} columns by {}{}", stats.columnLines, stats.evaluated, stats.columns,
        name, candidate.delimiters.quote != 0 ? u" (quotes respected)" : u" (no quoting)"));
  }
  if (stats.badQuoteLines > 0) {
    reasons.push_back(qv::format(u"{} records with a quote that does not close or text after a closing quote",
                                 stats.badQuoteLines));
  }
  if (candidate.readsAsSentences) {
    reasons.emplace_back(u"the parts read as sentences (a space after every separator, several words each)");
  }
  if (candidate.headerNamed) reasons.emplace_back(u"the first line names the columns");
  if (!candidate.extension.empty()) reasons.push_back(qv::format(u".{} extension", candidate.extension));
  for (FormatKind other : candidate.ambiguousWith) {
    reasons.push_back(qv::format(u"ambiguous: {} splits the sample as well", builtinFormatInfo(other).name));
  }
  return reasons;
}

std::u16string appLogFieldOrderText(const AppLogLayout& layout) {
  std::u16string text;
  // Both the count and the role index are held to their arrays, so a role past the last name is
  // shown as "context". Roles 0, 1 and 3 give "timestamp, level, thread".
  for (std::size_t i = 0; i < std::min<std::size_t>(layout.count, kAppLogLayoutTokens); ++i) {
    if (i > 0) text += u", ";
    text += kSlotNames[std::min<std::size_t>(static_cast<std::size_t>(layout.tokenRoles[i]),
                                             std::size(kSlotNames) - 1)];
  }
  return text;
}

void addDetectionCandidate(std::vector<DetectionCandidate>& candidates, FormatKind kind, std::int32_t score,
                           std::vector<std::u16string> reasons) {
  DetectionCandidate candidate;
  candidate.kind = kind;
  candidate.score = score;
  candidate.reasons = std::move(reasons);
  candidates.push_back(std::move(candidate));
}

// `patterns` is a semicolon-separated wildcard list such as "*.log; app*.txt"; one match is
// enough. Blanks around a pattern are dropped and empty entries skipped, so a stray semicolon
// matches nothing.
bool nameMatchesHints(std::u16string_view patterns, std::u16string_view fileName) {
  if (patterns.empty() || fileName.empty()) return false;
  std::size_t pos = 0;
  while (pos <= patterns.size()) {
    // The last pattern has no semicolon after it, so npos is cut to the length; `pos` then moves
    // past the end and the loop stops.
    std::size_t end = std::min(patterns.find(u';', pos), patterns.size());
    std::u16string_view pattern = trimAsciiSpace(patterns.substr(pos, end - pos));
    if (!pattern.empty() && wildcardMatch(pattern, fileName)) return true;
    pos = end + 1;
  }
  return false;
}

// Takes both kinds of slash. The result is a view into `path` and lives no longer than its text; a
// path that ends in a slash gives an empty name.
std::u16string_view fileNameView(std::u16string_view path) {
  std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// Looks for the dot in the name alone, so dots in folder names do not count. "a.tar.gz" gives
// "gz", and a name without a dot or ending in one gives an empty view.
std::u16string_view fileExtensionOf(std::u16string_view path) {
  std::u16string_view name = fileNameView(path);
  std::size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
}

}  // namespace qv
