/*
 * Each step reads the shared DetectionInput and appends scored candidates with their reasons to
 * it; choosing the winner is left to the caller. The W3C steps look for directives near the top
 * and for request lines in the default field order. The delimited step weighs four separators on
 * the same lines, then compares them with each other, since one sample may split well by several.
 * delimitedCeiling predicts that step's best score and has to follow any change to its scoring.
 */
#include "formats/detection/ContentDetectionSteps.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "formats/detection/DetectionTests.h"
#include "formats/detection/W3cFieldNames.h"
#include "formats/extraction/ExtractionStep.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/families/LayoutLearning.h"
#include "formats/families/LineRecognisers.h"
#include "formats/profile/FormatContext.h"

namespace qv {

namespace {

constexpr std::size_t kDirectiveLines = 40;
constexpr double kConsistentShare = 0.8;
constexpr double kNearlyAllShare = 0.95;
constexpr std::int32_t kDelimitedBase = 84;
constexpr std::int32_t kHeaderBonus = 4;
constexpr std::int32_t kNoExtensionFallbackScore = 74;
constexpr std::int32_t kTieLoss = 10;
constexpr std::int32_t kRunnerUpGap = 6;

constexpr std::u16string_view kDirectives[] = {u"#Software:", u"#Version:",    u"#Date:",    u"#Fields:",
                                               u"#Remark:",   u"#Start-Date:", u"#End-Date:"};
constexpr std::u16string_view kIisSoftware = u"#Software: Microsoft Internet Information Services";

constexpr FormatKind kDelimitedKinds[] = {kFormatCsv, kFormatCsvSemicolon, kFormatTsv, kFormatDelimitedPipe};

// The rejected flag and the column count are set on the candidate just appended, so nothing may be
// added in between.
void addCandidate(DetectionInput& in, FormatKind kind, std::int32_t score, bool rejected,
                  std::vector<std::u16string> reasons, std::uint64_t columns = 0) {
  addDetectionCandidate(in.candidates, kind, score, std::move(reasons));
  in.candidates.back().rejected = rejected;
  in.candidates.back().columns = columns;
}

// A score of 0 means passed over; the statistics are filled in either way, so that the reasons can
// still say what was seen. `extension` is set only when it belongs to this kind, and later code
// takes a non-empty one as a match.
DelimitedCandidate weighDelimited(const DetectionInput& in, FormatKind kind) {
  DelimitedCandidate c;
  c.kind = kind;
  c.delimiters = *builtinFormatInfo(kind).delimiter;
  c.sampleLines = in.lines.size();
  if (builtinFormatHasExtension(kind, in.extension)) c.extension = in.extension;
  c.stats = sampleLineStatistics(in.lines, c.delimiters, kConsistentShare);
  bool extMatched = !c.extension.empty();
  const SplitStatistics& s = c.stats;
  // A matching extension lowers the lines needed from three to two. It also lets through
  // two-column commas and semicolons and parts that read as sentences, which ordinary prose would
  // produce too.
  bool qualifies = !s.stoppedEarly && s.columns > 1 && s.evaluated >= (extMatched ? 2u : 3u) &&
                   static_cast<double>(s.columnLines) >= kConsistentShare * static_cast<double>(s.evaluated);
  c.readsAsSentences = s.columnLines > 0 && s.sentenceLines * 2 >= s.columnLines;
  bool passedOver = !qualifies || (!extMatched && ((s.columns == 2 && (c.delimiters.delimiter == u',' ||
                                                                       c.delimiters.delimiter == u';')) ||
                                                   c.readsAsSentences));
  if (passedOver) return c;
  c.headerNamed = !in.lines.empty() && isHeaderCandidate(in.lines.front(), c.delimiters, s.columns);
  // Five columns in 8 consistent lines without the extension give 84 + 6 - 4 - 6 = 80, or 84 with
  // a header. The body is capped at 84 before the header bonus, so 88 is the most. The least is 84
  // - 8 - 4 - 6 = 66.
  std::int32_t body = kDelimitedBase + (c.share() >= kNearlyAllShare ? 6 : 0) - (s.columns < 3 ? 8 : 0) -
                      (s.evaluated < 10 ? 4 : 0) - (extMatched ? 0 : 6);
  c.score = (c.headerNamed ? kHeaderBonus : 0) + std::min(kDelimitedBase, body);
  return c;
}

}  // namespace

bool detectW3cDirectives(DetectionInput& in) {
  std::size_t directives = 0;
  std::size_t fields = 0;
  bool software = false;
  for (std::size_t i = 0; i < std::min(in.headLineCount, kDirectiveLines); ++i) {
    std::u16string_view line = in.lines[i];
    if (!line.starts_with(u'#')) continue;
    for (std::u16string_view directive : kDirectives) directives += line.starts_with(directive);
    if (line.starts_with(u"#Fields:")) fields = std::max(fields, countW3cFieldNames(line));
    if (line.size() >= kIisSoftware.size() &&
        equalsIgnoreCase(line.substr(0, kIisSoftware.size()), kIisSoftware)) {
      software = true;
    }
  }
  // The last two tests accept a head whose #Fields: line names too few fields or lies beyond the
  // lines scanned above.
  bool added =
      fields > 1 || software || in.trimmed.starts_with(u"#Fields:") ||
      (in.trimmed.starts_with(u"#Version:") && in.head.find(u"#Fields:") != std::u16string_view::npos);
  if (!added) return false;
  std::vector<std::u16string> reasons;
  if (fields > 0) reasons.push_back(qv::format(u"#Fields directive naming {} W3C fields", fields));
  if (software) reasons.emplace_back(u"#Software: Microsoft Internet Information Services");
  if (directives > 0) reasons.push_back(qv::format(u"{} W3C directives", directives));
  if (in.iisName && !reasons.empty()) reasons.push_back(qv::format(u"IIS log file name ({})", in.name));
  addCandidate(in, kFormatIis, software || (fields > 1 && in.iisName) ? 97 : 95, false, std::move(reasons));
  return true;
}

void detectW3cRequestLines(DetectionInput& in) {
  std::size_t considered = 0;
  std::size_t r = countIisDefaultLines(in.lines, considered);
  std::vector<std::u16string> reasons{
      qv::format(u"{}/{} lines: date time, IP, method + URI, status substatus win32-status", r, considered)};
  if (in.iisName) reasons.push_back(qv::format(u"IIS log file name ({})", in.name));
  if (r == 0) {
    if (in.iisName) {
      addCandidate(
          in, kFormatIis, 0, true,
          {qv::format(u"the file name looks like an IIS log ({}), but no sampled line is a W3C request",
                      in.name)});
    }
    return;
  }
  double share = static_cast<double>(r) / static_cast<double>(considered);
  std::int32_t score = 0;
  // Three matches in four lines are a share of 0.75: 85 with an IIS file name, otherwise 0, which
  // is added as a rejected candidate. A lone line counts only when it was the sole one considered.
  if (r >= 3 && share >= 0.8) {
    score = in.iisName ? 92 : 88;
  } else if (r >= 2 && share >= 0.5 && in.iisName) {
    score = 85;
  } else if (r == 1 && considered == 1) {
    score = in.iisName ? 80 : 65;
  }
  addCandidate(in, kFormatIis, score, score == 0, std::move(reasons));
}

// The result must not fall below a score detectDelimited can reach, or that step could be left out
// although it would have won. The extension fallback score also has to stay within kDelimitedBase
// for this.
std::int32_t delimitedCeiling(const DetectionInput& in) {
  // A body scores at most kDelimitedBase (weighDelimited); only a first line that names its columns adds
  // the header bonus, in as many columns as the sample splits into: its split's own count, more than
  // one, and more than two for commas and semicolons without the kind's extension.
  if (in.lines.empty()) return kDelimitedBase;
  const std::u16string_view first = in.lines.front();
  for (FormatKind kind : kDelimitedKinds) {
    const DelimiterSpec& delimiters = *builtinFormatInfo(kind).delimiter;
    SplitBuffer& split = threadSplitBuffer();
    splitDelimited(first, delimiters, split);
    const std::size_t columns = split.columns.size();
    // As weighDelimited tells a matched extension.
    const bool extensionMatched = !in.extension.empty() && builtinFormatHasExtension(kind, in.extension);
    const bool pairsPassedOver =
        columns == 2 && !extensionMatched && (delimiters.delimiter == u',' || delimiters.delimiter == u';');
    if (columns > 1 && !pairsPassedOver && isHeaderCandidate(first, delimiters, columns))
      return kDelimitedBase + kHeaderBonus;
  }
  return kDelimitedBase;
}

void detectDelimited(DetectionInput& in) {
  std::vector<DelimitedCandidate> weighed;
  for (FormatKind kind : kDelimitedKinds) weighed.push_back(weighDelimited(in, kind));

  DelimitedCandidate* best = nullptr;
  for (DelimitedCandidate& c : weighed) {
    if (c.score <= 0) continue;
    // More columns win, then the larger share; on a full tie the earlier entry of kDelimitedKinds
    // stays. `best` points into `weighed`, which must not grow from here on.
    if (!best || c.stats.columns > best->stats.columns ||
        (c.stats.columns == best->stats.columns && c.share() > best->share())) {
      best = &c;
    }
  }
  if (best) {
    std::vector<DelimitedCandidate*> ties;
    for (DelimitedCandidate& c : weighed) {
      if (&c != best && isNearTie(*best, c)) ties.push_back(&c);
    }
    // The loss is taken once, however many ties there are, and before the others are set against
    // it. A best of 88 drops to 78, its ties get 78 as well, and the rest are held to 72 at most.
    if (!ties.empty()) best->score -= kTieLoss;
    for (DelimitedCandidate& c : weighed) {
      if (&c == best || c.score <= 0) continue;
      if (std::find(ties.begin(), ties.end(), &c) != ties.end()) {
        c.score = best->score;
        c.ambiguousWith.push_back(best->kind);
        best->ambiguousWith.push_back(c.kind);
      } else {
        c.score = std::min(c.score, best->score - kRunnerUpGap);
      }
    }
  }
  for (const DelimitedCandidate& c : weighed) {
    if (c.score > 0) {
      addCandidate(in, c.kind, c.score, false, describeDelimitedSplit(c), c.stats.columns);
      continue;
    }
    // A passed-over split is listed when the extension asked for it, when another separator won
    // and this one also made columns, or when nothing won but at least half the lines read agreed
    // on three or more columns.
    bool worthNaming = !c.extension.empty() || (best && c.stats.columns > 1) ||
                       (!best && c.stats.columns > 2 && c.stats.columnLines * 2 >= c.stats.evaluated);
    if (worthNaming) addCandidate(in, c.kind, 0, true, describeDelimitedSplit(c), c.stats.columns);
  }
  if (best) return;
  // With no usable split the extension alone still yields a candidate, next to the rejected one
  // added above for the same kind.
  for (const DelimitedCandidate& c : weighed) {
    if (c.extension.empty()) continue;
    addCandidate(in, c.kind, kNoExtensionFallbackScore, false,
                 {qv::format(u".{} extension (no separator splits the sample consistently)", c.extension)});
  }
}

}  // namespace qv
