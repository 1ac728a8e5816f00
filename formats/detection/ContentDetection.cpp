/*
 * Picks the format of a file from its path and a sample of its first and last lines.
 * detectFormatByContent gathers the sample into one DetectionInput, runSteps hands that to the
 * detection steps, which append scored or rejected candidates to its shared list, and chooseResult
 * cuts the list to one entry per kind, best first. The order of the steps matters, because equal
 * scores go to the kind seen first. A choice-only run scores the application-log step first and
 * skips steps that cannot reach that score; if two kinds then tie for the win, everything runs
 * again in full.
 */
#include "formats/detection/ContentDetection.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/json/JsonScanner.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/find/FindText.h"
#include "formats/detection/ContentDetectionSteps.h"
#include "formats/detection/DetectionTests.h"
#include "formats/detection/HeadMarkers.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/LineRecognisers.h"
#include "sources/status/RecordStartReasons.h"

namespace qv {

namespace {

constexpr std::size_t kHeadLines = 40;
constexpr std::size_t kTailLines = 20;
constexpr std::int32_t kEnvelopeScore = 95;
// One point below the 75 of key=value lines, so a log of such pairs in a file named .cfg is still
// taken for logfmt, while the name beats the low script-trace score of 70 and the loose log score
// of 60.
constexpr std::int32_t kConfigExtensionScore = 74;
constexpr std::int32_t kLooseAppLogScore = 60;
// The most each step can score, for a choice that leaves out the steps that cannot win.
constexpr std::int32_t kMySqlScore = 90;
// These ceilings must not be lower than the highest score their step gives. runSteps compares them
// with the floor, so a step raised to 93 under a ceiling of 85 would be skipped at a floor of 90,
// although it could have won.
constexpr std::int32_t kMarkupScore = 85;
constexpr std::int32_t kJsonScore = 95;
constexpr std::int32_t kScriptTraceScore = 93;
constexpr std::int32_t kScriptTraceLowScore = 70;  // its score without a time marker in 20 lines
constexpr std::int32_t kW3cRequestScore = 92;
constexpr std::size_t kLooseAppLogMinLines = 3;

// Skips blanks and byte order marks in any mix. The result is a view into the same buffer, which
// detectJsonDocument needs to work out its offset; text of blanks alone gives an empty view.
std::u16string_view trimLeadingWhite(std::u16string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (isAsciiSpace(text[start]) || text[start] == u'\uFEFF')) ++start;
  return text.substr(start);
}

bool extensionIs(const DetectionInput& in, std::u16string_view extension) {
  return equalsIgnoreCase(in.extension, extension);
}

void add(DetectionInput& in, FormatKind kind, std::int32_t score, std::u16string reason) {
  std::vector<std::u16string> reasons;
  reasons.push_back(std::move(reason));
  addDetectionCandidate(in.candidates, kind, score, std::move(reasons));
}

// Records why a format was turned down. Setting the flag on the last element relies on
// addDetectionCandidate having appended the entry at the end of the list.
void addRejected(DetectionInput& in, FormatKind kind, std::vector<std::u16string> reasons) {
  addDetectionCandidate(in.candidates, kind, 0, std::move(reasons));
  in.candidates.back().rejected = true;
}

// The first three tests look at the opening characters alone, so a message that follows other text
// is not found by them. The size test for ISA also keeps the read of t[3] in range.
void detectEnvelopes(DetectionInput& in) {
  std::u16string_view t = in.trimmed;
  if (t.starts_with(u"MSH") && t.size() > 8) add(in, kFormatHl7, kEnvelopeScore, u"MSH segment at the start");
  if (t.starts_with(u"ISA") && t.size() > 4 && !isAlnumChar(t[3])) {
    add(in, kFormatX12, kEnvelopeScore, u"ISA envelope at the start");
  }
  if (t.starts_with(u"UNA") || t.starts_with(u"UNB+"))
    add(in, kFormatEdifact, kEnvelopeScore, u"UNA / UNB at the start");
  // Most head lines must hold a message; the count stops once the lines left cannot make a majority,
  // in place of a search of the whole head first (a line that counts lies within the trimmed head).
  const std::size_t n = in.headLineCount;
  // With 40 head lines the loop ends after the 21st match, when the majority is certain, or after
  // 20 misses in a row from the start, since the 20 lines left are no more than half. No head
  // lines means no candidate.
  std::size_t fixLines = 0;
  for (std::size_t i = 0; i < n && (fixLines + (n - i)) * 2 > n && fixLines * 2 <= n; ++i)
    fixLines += containsText(in.lines[i], u"8=FIX");
  if (fixLines * 2 > n) add(in, kFormatFix, kEnvelopeScore, u"8=FIX messages");
}

void detectMySql(DetectionInput& in) {
  // The trimmed-off start is blanks, where no marker can be.
  const HeadMarkers marks = findHeadMarkers(in.trimmed);
  // Both logs start with the same server banner; without slow-query headers it is a general log.
  bool slowBanner = startsWithNoCase(in.trimmed, u"/usr/sbin/mysqld") && !marks.mySqlGeneralHeader;
  // The time header alone is not enough for the slow log: it counts only together with the "Tcp
  // port:" text. The query-time header needs no support, and both MySQL candidates can be added
  // for one sample.
  if (marks.mySqlQueryTimeHeader || slowBanner ||
      (marks.mySqlTimeHeader && containsText(in.trimmed, u"Tcp port:"))) {
    add(in, kFormatMySqlSlow, kMySqlScore, u"# Query_time headers");
  }
  if (marks.mySqlGeneralHeader) add(in, kFormatMySqlGeneral, kMySqlScore, u"general query log header");
}

void detectMarkup(DetectionInput& in) {
  std::u16string_view t = in.trimmed;
  // Syslog headers with a priority open with "<" as markup does, so both syslog shapes are ruled
  // out before the sample is given a markup score.
  if (!looksLikeMarkupLine(t) || looksLikeSyslog5424(t) || isBsdSyslogHeader(t)) return;
  // HTML or XML as the kind of the whole document says; the sample starts with "<", which settles the
  // kind without detecting the format again.
  add(in, detectDocumentKind(in.path, t, {}), kMarkupScore, u"markup at the start");
}

std::u16string lineColumnText(std::u16string_view text, std::size_t position) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if (text[i] == u'\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return qv::format(u"line {}, column {}", line, position - lineStart + 1);
}

void detectJsonDocument(DetectionInput& in) {
  if (!in.trimmed.starts_with(u'{') && !in.trimmed.starts_with(u'[')) return;
  // Scan positions count from the trimmed text. Adding the length of the trimmed-off start makes
  // the reported line and column match the file, blank lines included. The subtraction is valid
  // only because trimmed is a view into head.
  std::size_t offset = static_cast<std::size_t>(in.trimmed.data() - in.head.data());
  JsonValueScan scan = scanJsonValue(in.trimmed);
  bool jsonExtension = extensionIs(in, u"json");
  switch (scan.outcome) {
    case JsonScanOutcome::Complete:
      // A second value after the first, as in a file with one object per line, rules out a single
      // JSON document here; detectJson judges such lines separately.
      if (scan.trailingText) {
        addRejected(in, kFormatJson,
                    {qv::format(u"text after the first JSON value at {}",
                                lineColumnText(in.head, offset + scan.position))});
      } else {
        add(in, kFormatJson, jsonExtension ? kJsonScore : 90, u"the sample is one complete JSON value");
      }
      break;
    // A sample cut off in the middle of a large document ends up here, so it still counts as JSON,
    // but with 10 points less than a complete value.
    case JsonScanOutcome::Incomplete:
      add(in, kFormatJson, jsonExtension ? 85 : 80, u"valid JSON up to the end of the sample (one value)");
      break;
    case JsonScanOutcome::Invalid:
      addRejected(in, kFormatJson,
                  {qv::format(u"not JSON: unexpected '{}' at {}", in.trimmed.substr(scan.position, 1),
                              lineColumnText(in.head, offset + scan.position))});
      break;
  }
}

// Judges the sample twice: as one JSON value per line, then as one document. The second test runs
// whatever the first found, because a pretty-printed document has few lines that are complete
// values by themselves.
void detectJson(DetectionInput& in) {
  std::size_t complete = 0;
  for (std::u16string_view line : in.lines) complete += json::isJsonContainerText(line);
  std::size_t n = in.lines.size();
  // Integer form of "at least 80 percent": of 5 lines, 4 pass (40 >= 40) and 3 do not (30 < 40). A
  // single line is left to the document test, as it cannot show a series of records.
  if (n >= 2 && complete * 10 >= n * 8) {
    std::u16string first = qv::format(u"{} records are complete JSON values", complete);
    if (containsText(in.head, u"\"@t\"")) {
      addDetectionCandidate(in.candidates, kFormatClef, 92, {first, u"\"@t\" members (CLEF)"});
    } else if (containsText(in.head, u"\"log\"") && containsText(in.head, u"\"stream\"") &&
               containsText(in.head, u"\"time\"")) {
      addDetectionCandidate(in.candidates, kFormatDocker, 92,
                            {first, u"\"log\", \"stream\" and \"time\" members"});
    } else if (containsText(in.head, u"\"error_severity\"")) {
      addDetectionCandidate(in.candidates, kFormatPgJson, 92, {first, u"\"error_severity\" members"});
    }
    // Added beside the more specific kind, not in place of it: 92 beats 90, and plain JSON lines
    // stay in the list as the runner-up. The text is moved only here, after the branches above
    // have copied it.
    add(in, kFormatJsonl, 90, std::move(first));
  } else {
    const bool opens = in.trimmed.starts_with(u'{') || in.trimmed.starts_with(u'[');
    // The fragments only decide whether the lines are turned down, which changes no choice.
    const std::size_t fragments =
        complete > 0 || opens || !in.choiceOnly ? countEmbeddedJsonLines(in.lines) : 0;
    if (complete > 0 || fragments > 0 || opens) {
      std::vector<std::u16string> reasons{qv::format(u"complete records that are JSON: {}", complete)};
      if (fragments > 0) {
        reasons.push_back(qv::format(
            u"{} records hold a JSON fragment inside other text (not evidence for JSON)", fragments));
      }
      addRejected(in, kFormatJsonl, std::move(reasons));
    }
  }
  detectJsonDocument(in);
}

// Classifies each line once and scores the mix of time markers, load lines and fetch counts.
// AUTOGENERATE sources and script errors appear in the reasons but do not change the score.
void detectScriptTrace(DetectionInput& in) {
  if (in.lines.empty()) return;
  std::size_t t = 0, l = 0, generated = 0, f = 0, e = 0;
  for (std::u16string_view line : in.lines) {
    switch (classifyScriptTraceLine(line).lineClass) {
      case ScriptTraceLineClass::TimeMarker:
        ++t;
        break;
      case ScriptTraceLineClass::Load:
        ++l;
        generated += containsText(line, u"AUTOGENERATE(");
        break;
      case ScriptTraceLineClass::LinesFetched:
        ++f;
        break;
      case ScriptTraceLineClass::StatementError:
        ++e;
        break;
      default:
        break;
    }
  }
  std::vector<std::u16string> reasons{qv::format(u"{} standalone time markers (HH:mm:ss)", t),
                                      qv::format(u"{} load lines (target << source)", l),
                                      qv::format(u"{} \"Lines fetched\" lines", f)};
  if (generated > 0) reasons.push_back(qv::format(u"{} AUTOGENERATE sources", generated));
  if (e > 0) reasons.push_back(qv::format(u"{} script errors", e));
  std::int32_t score = 0;
  // More than two markers, at least one in 20 lines: 3 markers suffice for 60 lines. Then 2 loads
  // and 2 fetch lines give 93, 2 loads and 1 fetch line give 85, and one of each gives 70. Two
  // loads without a fetch line leave the score at 0, which records a rejection.
  if (t > 2 && t * 20 >= in.lines.size()) {
    if (l > 1 && f > 1) {
      score = kScriptTraceScore;
    } else if (l + f > 2) {
      score = 85;
    } else if (l > 0 && f > 0) {
      score = kScriptTraceLowScore;
    }
  } else if (t >= 2 && l > 0 && f > 0) {
    score = kScriptTraceLowScore;
  }
  if (score > 0) {
    addDetectionCandidate(in.candidates, kFormatQlikScriptTrace, score, std::move(reasons));
  } else if (t > 0 || l > 0 || f > 0) {
    addRejected(in, kFormatQlikScriptTrace, std::move(reasons));
  }
}

// The line shapes come in two steps, those that score above kLowShapesScore first, so that a choice
// another step has already beaten can leave out the rest.
constexpr std::int32_t kHighShapesScore = 95;
// Holds for access logs and PostgreSQL CSV, the best of the second step. A new shape that scores
// more belongs in the first step, or this value must rise with it.
constexpr std::int32_t kLowShapesScore = 85;

// The most detectScriptTrace can score: above 70 only with more than two time markers, one line in 20.
std::int32_t scriptTraceCeiling(const DetectionInput& in) {
  // Counts just the markers, which is enough for an upper bound: without enough of them,
  // detectScriptTrace cannot get past its 70-point branches, whatever the other lines hold.
  std::size_t markers = 0;
  for (std::u16string_view line : in.lines) markers += isScriptTraceTimeMarker(line);
  return markers > 2 && markers * 20 >= in.lines.size() ? kScriptTraceScore : kScriptTraceLowScore;
}

void detectHighLineShapes(DetectionInput& in) {
  // The shares compared alone are read only until settled: a sample of one format fails the others' tests
  // at once.
  SampleLines lines = in.lines;
  if (lineShareReaches(lines, looksLikeCriLine, 0.8))
    add(in, kFormatCri, kHighShapesScore, u"<time> stdout|stderr F|P lines");
  if (lineShareReaches(lines, looksLikeSyslog5424, 0.8)) add(in, kFormatSyslog5424, 90, u"<PRI>1 headers");
  const CefLeefReach cefLeef = cefLeefLinesReach(lines, 0.6);
  if (cefLeef.cef) add(in, kFormatCef, 90, u"CEF: headers");
  if (cefLeef.leef) add(in, kFormatLeef, 90, u"LEEF: headers");
}

void detectLowLineShapes(DetectionInput& in) {
  SampleLines lines = in.lines;
  bool combined = false;
  // The call also sets `combined`, which the choice of kind below reads, so the share must be
  // worked out first. A path that contains "nginx" decides the kind before the combined layout is
  // looked at.
  if (accessLogLineShare(lines, combined) >= 0.8) {
    FormatKind kind = containsText(in.path, u"nginx") ? kFormatNginx
                      : combined                      ? kFormatApacheCombined
                                                      : kFormatApacheCommon;
    add(in, kind, kLowShapesScore, u"access log lines");
  }
  if (lineShareReaches(lines, isBsdSyslogHeader, 0.8))
    add(in, kFormatSyslog3164, 85, u"Mmm dd hh:mm:ss host headers");
  std::u16string_view t = in.trimmed;
  // The opening word is tested first, so the lines are searched for requests only when the head
  // begins like an HTTP exchange. One request line is then enough, as headers and bodies make up
  // the rest.
  if ((t.starts_with(u"GET ") || t.starts_with(u"POST ") || t.starts_with(u"PUT ") ||
       t.starts_with(u"DELETE ") || t.starts_with(u"HTTP/")) &&
      requestLineShare(lines) > 0) {
    add(in, kFormatHttp, 80, u"request / status lines");
  }
  if (lineShareReaches(lines, looksLikeKeyValueLine, 0.7)) add(in, kFormatLogfmt, 75, u"key=value pairs");
  if (pgCsvLineShare(lines) >= 0.8) add(in, kFormatPgCsv, 85, u"timestamped rows of 20+ CSV columns");
}

void addAppLogScore(DetectionInput& in, std::int32_t score, std::vector<std::u16string> reasons) {
  if (score > 0) {
    addDetectionCandidate(in.candidates, kFormatAppLog, score, std::move(reasons));
  } else {
    addRejected(in, kFormatAppLog, std::move(reasons));
  }
}

// Adds up to three candidates of the same kind: bracketed headers, plain headers and a layout
// learnt from the lines. chooseResult keeps the strongest, so a weak or rejected one does no harm
// to the others.
void detectAppLog(DetectionInput& in) {
  const std::size_t n = in.lines.size();
  std::size_t starts[2] = {0, 0};  // plain, bracketed
  RecordStartCounts counts[2] = {{n, 0, 0}, {n, 0, 0}};
  for (std::u16string_view line : in.lines) {
    LineHeader header = analyzeLineHeader(line, kMaxPrefixExtras);
    // Only complete headers count as record starts. Continuation lines, such as those of a stack
    // trace, still count in n and so lower the share.
    if (!header.complete) continue;
    const int which = header.bracketed ? 1 : 0;
    ++starts[which];
    counts[which].withComponent += header.hasLogger;
    counts[which].withContext += header.extraCount > 0;
  }
  const std::u16string_view labels[2] = {u"timestamp + severity", u"[timestamp] [severity]"};
  const std::int32_t fullScores[2] = {86, 92};
  // Bracketed goes first because chooseResult keeps the earlier of two equal scores, and its
  // reasons with it.
  for (int which : {1, 0}) {
    // The reasons are texts for a reader of the candidates: a choice alone never shows them.
    std::vector<std::u16string> reasons;
    if (!in.choiceOnly) recordStartReasons(reasons, starts[which], labels[which], counts[which]);
    addAppLogScore(in, recordStartConfidence(starts[which], n, fullScores[which]), std::move(reasons));
  }
  // The head lines first, kept for the format context, which reads the same lines and more.
  const std::span<const std::u16string_view> lines(in.lines);
  AppLogLayoutTally tally;
  tally.addLines(lines.first(in.headLineCount));
  // Copied before the tail lines are added. The result pairs this tally with the head's line
  // count, so tail lines in it would make the two disagree.
  in.headLayout = tally;
  tally.addLines(lines.subspan(in.headLineCount));
  const AppLogLayout layout = tally.layout();
  if (layout.count == 0) return;
  // The lines whose heads fit the layout learnt are the lines that support it: no line is read again.
  const std::size_t fitting = layout.support;
  std::vector<std::u16string> reasons;
  if (!in.choiceOnly)
    reasons.push_back(
        qv::format(u"{}/{} lines in one layout ({})", fitting, n, appLogFieldOrderText(layout)));
  addAppLogScore(in, recordStartConfidence(fitting, n, 86), std::move(reasons));
}

void detectByExtension(DetectionInput& in) {
  if (extensionIs(in, u"ini") || extensionIs(in, u"inf") || extensionIs(in, u"cfg")) {
    add(in, kFormatIni, kConfigExtensionScore, u".ini extension");
  }
  if (extensionIs(in, u"properties"))
    add(in, kFormatProperties, kConfigExtensionScore, u".properties extension");
  if (in.name == u".env" || startsWithNoCase(in.name, u".env.") || extensionIs(in, u"env")) {
    add(in, kFormatEnv, kConfigExtensionScore, u".env name");
  }
  if (extensionIs(in, u"yaml") || extensionIs(in, u"yml"))
    add(in, kFormatYaml, kConfigExtensionScore, u".yaml extension");
}

// A last resort for logs whose lines begin with a time but fit no known header. Its 60 points
// replace a rejected or weaker application-log entry, and do not displace a stronger one.
void detectLooseAppLog(DetectionInput& in) {
  std::size_t n = in.lines.size();
  if (n < kLooseAppLogMinLines || !timestampOrContinuationLinesReach(in.lines, 0.9)) return;
  std::size_t stamped = 0;
  for (std::u16string_view line : in.lines) stamped += startsWithTimestamp(line);
  // Continuation lines pass the 90 percent test above, so at least half the lines must carry a
  // timestamp themselves: 5 of 10 pass, 4 do not.
  if (stamped * 2 < n) return;
  add(in, kFormatAppLog, kLooseAppLogScore, qv::format(u"{}/{} lines start with a timestamp", stamped, n));
}

// The steps in their order, each run unless the most it can score is below `floor`; with `appLog`, the
// candidates its step gave already take its place.
void runSteps(DetectionInput& in, std::int32_t floor, std::vector<DetectionCandidate>* appLog) {
  // Equality must pass. A step that can just match the floor may produce a tie, which
  // detectFormatByContent has to see in order to fall back to the full run. At a floor of 92 the
  // JSON step (95) and the W3C request step (92) run, while the MySQL (90) and markup (85) steps
  // are left out.
  const auto may = [floor](std::int32_t ceiling) { return ceiling >= floor; };
  if (may(kEnvelopeScore)) detectEnvelopes(in);
  const bool w3cDirectives = detectW3cDirectives(in);  // scores 95 or 97, above every other step
  if (may(kMySqlScore)) detectMySql(in);
  if (may(kMarkupScore)) detectMarkup(in);
  if (may(kJsonScore)) detectJson(in);
  // At floor 0 the step runs in any case, so the extra pass that counts markers for the ceiling is
  // saved.
  if (floor == 0 || may(scriptTraceCeiling(in))) detectScriptTrace(in);
  if (may(kHighShapesScore)) detectHighLineShapes(in);
  if (may(kLowShapesScore)) detectLowLineShapes(in);
  if (!w3cDirectives && may(kW3cRequestScore)) detectW3cRequestLines(in);
  // The candidates computed beforehand go in at the point where the step would have run. That
  // keeps the order of first sightings, which settles equal scores, the same as in a full run.
  if (appLog) {
    std::move(appLog->begin(), appLog->end(), std::back_inserter(in.candidates));
  } else {
    detectAppLog(in);
  }
  if (floor == 0 || may(delimitedCeiling(in))) detectDelimited(in);
  if (may(kConfigExtensionScore)) detectByExtension(in);
  if (may(kLooseAppLogScore)) detectLooseAppLog(in);
}

// The application-log step alone, which also learns the head layout.
std::vector<DetectionCandidate> appLogCandidates(DetectionInput& in) {
  // Taking the candidates out leaves the list empty for runSteps, which puts them back at their
  // own place. Left in, they would be listed twice and come first.
  detectAppLog(in);
  return std::exchange(in.candidates, {});
}

std::int32_t bestScoreOf(const std::vector<DetectionCandidate>& candidates) {
  std::int32_t best = 0;
  for (const DetectionCandidate& candidate : candidates) {
    // Rejected entries do not raise the floor. If the application-log step found nothing, the
    // floor is 0 and no step is skipped.
    if (!candidate.rejected) best = std::max(best, candidate.score);
  }
  return best;
}

// Whether two kinds share the winning score: their order then settles it, and the steps left out could
// have moved a kind's first sighting.
bool tiedForWin(const ContentDetection& result) {
  std::size_t atBest = 0;
  for (const DetectionCandidate& candidate : result.candidates)
    atBest += !candidate.rejected && candidate.score == result.score;
  return atBest > 1;
}

// One entry per kind (a later one replaces a weaker or rejected one), best first, stable.
void chooseResult(DetectionInput& in, ContentDetection& result) {
  std::vector<DetectionCandidate> kept;
  for (DetectionCandidate& candidate : in.candidates) {
    // A replacement keeps the slot of the kind's first sighting. An application log rejected early
    // and later given 60 points therefore still precedes, among equal scores, kinds first seen
    // after it. An equal score does not replace the earlier entry.
    auto same =
        std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.kind == candidate.kind; });
    if (same == kept.end()) {
      kept.push_back(std::move(candidate));
    } else if (!candidate.rejected && (same->rejected || same->score < candidate.score)) {
      *same = std::move(candidate);
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const DetectionCandidate& a, const DetectionCandidate& b) {
    if (a.rejected != b.rejected) return !a.rejected;
    return a.score > b.score;
  });
  // Without a winner the kind is plain text with score 0. The explanatory entry goes to the front,
  // and the weak and rejected candidates stay behind it for a reader of the list.
  if (kept.empty() || kept.front().rejected || kept.front().score < kMinWinningScore) {
    DetectionCandidate none;
    none.reasons.emplace_back(u"no format matched with enough confidence");
    kept.insert(kept.begin(), std::move(none));
    result.kind = kFormatText;
    result.score = 0;
  } else {
    result.kind = kept.front().kind;
    result.score = kept.front().score;
  }
  result.candidates = std::move(kept);
}

}  // namespace

// Takes the name apart from both ends, ignoring case. "u_ex230115_x.log" loses ".log", "u_", "ex"
// and "_x", which leaves the six digits 230115 and is accepted; "ex231.log" leaves three digits
// and is not.
bool isIisLogFileName(std::u16string_view name) {
  if (name.size() < 4 || !equalsIgnoreCase(name.substr(name.size() - 4), u".log")) return false;
  std::u16string_view stem = name.substr(0, name.size() - 4);
  if (startsWithNoCase(stem, u"u_")) stem.remove_prefix(2);
  if (!startsWithNoCase(stem, u"ex")) return false;
  stem.remove_prefix(2);
  if (stem.size() >= 2 && equalsIgnoreCase(stem.substr(stem.size() - 2), u"_x")) stem.remove_suffix(2);
  // "ex" is already gone, so "tend" stands for names that begin with "extend": "extend1.log"
  // leaves "1", and one to six digits are accepted.
  if (startsWithNoCase(stem, u"tend")) {
    std::u16string_view digits = stem.substr(4);
    return digits.size() >= 1 && digits.size() <= 6 && isAsciiDigits(digits);
  }
  return stem.size() >= 4 && stem.size() <= 8 && isAsciiDigits(stem);
}

// Gives a copy of the front candidate, which relies on the order chooseResult leaves. Nothing is
// returned for an empty list, a rejected front entry, or one whose kind is not the chosen kind.
std::optional<DetectionCandidate> ContentDetection::winningCandidate() const {
  if (candidates.empty() || candidates.front().rejected || candidates.front().kind != kind)
    return std::nullopt;
  return candidates.front();
}

// Maps a score to four levels: 85 and more give 3, 60 to 84 give 2, 1 to 59 give 1, and 0 or less
// gives 0. A match by extension (74) and the loose log match (60) are both level 2.
int confidenceLevel(std::int32_t score) {
  if (score > 84) return 3;
  if (score >= 60) return 2;
  if (score >= 1) return 1;
  return 0;
}

ContentDetection detectFormatByContent(std::u16string_view path, std::u16string_view head,
                                       std::u16string_view tail, DetectionDepth depth) {
  DetectionInput in;
  in.path = path;
  in.name = fileNameView(path);
  in.extension = fileExtensionOf(path);
  in.head = head;
  in.trimmed = trimLeadingWhite(head);
  in.lines = splitSampleLines(head, kHeadLines);
  // Must be taken before the tail lines are appended, because later steps use it to tell head
  // lines from tail lines in the one list. The lines are views, so the caller's head and tail must
  // outlive this call.
  in.headLineCount = in.lines.size();
  for (std::u16string_view line : splitSampleLines(tail, kTailLines, true)) in.lines.push_back(line);
  in.iisName = isIisLogFileName(in.name);

  ContentDetection result;
  bool settled = false;
  if (depth == DetectionDepth::choiceOnly) {
    in.choiceOnly = true;
    std::vector<DetectionCandidate> appLog = appLogCandidates(in);
    // The best application-log score becomes the bar for the other steps, so a sample that is
    // clearly a log skips most of the work that could not change the answer.
    const std::int32_t floor = bestScoreOf(appLog);
    runSteps(in, floor, &appLog);
    chooseResult(in, result);
    settled = !tiedForWin(result);
    if (!settled) {
      // chooseResult has moved the candidates out, and the entries left behind would mix with
      // those of the second run. With choiceOnly off, that run also builds the reasons which the
      // first one left out.
      in.candidates.clear();
      in.choiceOnly = false;
    }
  }
  if (!settled) {
    runSteps(in, 0, nullptr);
    chooseResult(in, result);
  }
  result.sampledLines = in.lines.size();
  result.sampledChars = head.size() + tail.size();
  // Passes on the address and length of the head, not a copy of its text, together with the layout
  // tally. Both kinds of run have gone through detectAppLog by now, so the tally is filled in.
  result.headLayout = {head.data(), head.size(), in.headLineCount, std::move(in.headLayout)};
  return result;
}

// For callers that need just the kind. A sample that no step matches with enough confidence comes
// back as kFormatText, so there is no separate failure value to check.
FormatKind detectFormatKind(std::u16string_view path, std::u16string_view head, std::u16string_view tail) {
  return detectFormatByContent(path, head, tail).kind;
}

}  // namespace qv
