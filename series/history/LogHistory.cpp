/*
 * Builds a log's history by trying explanations in order: a dated pattern, then numbers after a
 * base name, then, for a plain name, dated files that were renamed away from it. listLogHistory
 * drives the attempts, which collect generations from the scan's candidate names, merge compressed
 * copies, sort oldest first and only then trim, since trimming cuts from the front. The scan must
 * therefore have been offered the folder's names beforehand. A reason left by an undecided date
 * can remain on a history that ends up numbered.
 */
#include "series/history/LogHistory.h"

#include <algorithm>
#include <utility>

#include "core/text/find/CaseText.h"
#include "series/evidence/SeriesVerdict.h"
#include "series/readings/NameReading.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

namespace {

// The certainty a verdict gets when the folder shows the date changing; a pattern chosen in
// advance counts as equally clear.
constexpr std::uint8_t kClearCertainty = 2;

struct DatedChoice {
  std::optional<NamePattern> pattern;
  std::uint8_t certainty = 0;
};

DatedChoice chooseDatedPattern(const SeriesFolderScan& scan, LogHistory& history) {
  if (scan.chosenPattern) return {scan.chosenPattern, kClearCertainty};
  SeriesEvidence evidence = SeriesEvidence::fromName(scan.bareName);
  for (const std::u16string& name : scan.candidateNames) evidence.addName(stripCompressionSuffix(name));
  SeriesVerdict verdict = analyseSeriesNames(evidence);
  if (verdict.outcome == SeriesVerdict::Outcome::Decided && verdict.pattern) {
    return {std::move(verdict.pattern), verdict.certainty};
  }
  if (verdict.outcome == SeriesVerdict::Outcome::Undecided) history.reason = std::move(verdict.reason);
  return {};
}

// The highest number is the oldest: app.log.3, app.log.2, app.log.1, then app.log itself with
// number 0.
bool numberedGenerationBefore(const LogGeneration& a, const LogGeneration& b) {
  if (a.number != b.number) return a.number > b.number;
  return lessOrdinalIgnoreCase(a.name, b.name);
}

// A log whose name has no date nor number, beside files a logging library renamed by adding their date
// (app.log beside app-2026-10-14_23-00.log): those files are its history and it is the current one.
std::optional<LogHistory> historyBehindCurrentName(const SeriesFolderScan& scan, LogHistory& history) {
  std::vector<std::u16string> renamed;
  for (const std::u16string& name : scan.candidateNames) {
    const std::u16string_view bare = stripCompressionSuffix(name);
    if (equalsIgnoreCase(bare, scan.bareName)) continue;
    const auto readings = readingsOfName(bare);
    // One reading that implies this log as its current name is enough here; the verdict below must
    // name the same log before the files are accepted.
    if (std::any_of(readings.begin(), readings.end(), [&](const NameReading& reading) {
          return equalsIgnoreCase(reading.pattern.impliedCurrentName(), scan.bareName);
        })) {
      renamed.emplace_back(bare);
    }
  }
  if (renamed.empty()) return std::nullopt;
  std::sort(renamed.begin(), renamed.end(), lessOrdinalIgnoreCase);
  // The plain name has no date to read, so the renamed file that sorts last serves as the
  // reference name for the evidence.
  SeriesEvidence evidence = SeriesEvidence::fromName(renamed.back());
  for (const std::u16string& name : renamed) evidence.addName(name);
  SeriesVerdict verdict = analyseSeriesNames(evidence);
  if (verdict.outcome == SeriesVerdict::Outcome::Undecided) history.reason = std::move(verdict.reason);
  if (verdict.outcome != SeriesVerdict::Outcome::Decided || !verdict.pattern ||
      !equalsIgnoreCase(verdict.pattern->impliedCurrentName(), scan.bareName)) {
    return std::nullopt;
  }
  // A separate history, so that a rejected attempt leaves the caller's one as it was, apart from
  // the reason.
  LogHistory fresh;
  fresh.namesThinned = scan.namesThinned;
  auto generations = datedGenerations(scan, *verdict.pattern, fresh);
  // Two dated files are enough at any certainty, a single one only when the certainty is clear.
  if (generations.size() < 2 && !(generations.size() == 1 && verdict.certainty == kClearCertainty)) {
    return std::nullopt;
  }
  finishDatedHistory(scan, fresh, *verdict.pattern, std::move(generations),
                     scan.findImpliedCurrentName(*verdict.pattern));
  return fresh;
}

}  // namespace

// Replaces the stored totals, so a caller that wants to add to them has to start from the current
// ones, as datedGenerations does.
void LogHistory::takeSkipped(const SkippedCopies& skipped) {
  skippedCopies = skipped.names;
  skippedCopyCount = skipped.count;
}

bool datedGenerationBefore(const LogGeneration& a, const LogGeneration& b) {
  const int order = compareNameValues({a.day, a.secondOfDay, a.counter}, {b.day, b.secondOfDay, b.counter});
  if (order != 0) return order < 0;
  return lessOrdinalIgnoreCase(stripCompressionSuffix(a.name), stripCompressionSuffix(b.name));
}

std::vector<LogGeneration> datedGenerations(const SeriesFolderScan& scan, const NamePattern& pattern,
                                            LogHistory& history) {
  std::vector<LogGeneration> generations;
  for (const std::u16string& name : scan.candidateNames) {
    ArchiveKind compression = ArchiveKind::None;
    const std::u16string_view bare = uncompressedName(name, &compression);
    const NameMatch match = pattern.match(bare);
    if (match.status != NameMatch::Status::Match) continue;
    LogGeneration generation;
    generation.name = name;
    generation.compression = compression;
    generation.day = match.day;
    generation.secondOfDay = match.secondOfDay;
    generation.counter = match.counter;
    generation.isLogItself = scan.isLogName(name);
    generations.push_back(std::move(generation));
  }
  SkippedCopies skipped{history.skippedCopies, history.skippedCopyCount};
  generations = mergeCompressedCopies(std::move(generations), skipped);
  history.takeSkipped(skipped);
  std::sort(generations.begin(), generations.end(), datedGenerationBefore);
  return generations;
}

std::vector<LogGeneration> numberedGenerations(const SeriesFolderScan& scan, std::u16string_view base) {
  std::vector<LogGeneration> generations;
  for (const std::u16string& name : scan.candidateNames) {
    ArchiveKind compression = ArchiveKind::None;
    const std::u16string_view bare = uncompressedName(name, &compression);
    std::uint64_t number = 0;
    // For base app.log, app.log.12 has its last dot at index 7, the length of the base, and gives
    // number 12; app.log.1.2 has it at index 9 and is passed over.
    if (!equalsIgnoreCase(bare, base)) {
      const auto numbered = numberedSuffix(bare);
      if (!numbered || numbered->baseLength != base.size() ||
          !equalsIgnoreCase(bare.substr(0, base.size()), base)) {
        continue;
      }
      number = numbered->number;
    }
    LogGeneration generation;
    generation.name = name;
    generation.compression = compression;
    generation.number = number;
    generation.isLogItself = scan.isLogName(name);
    generations.push_back(std::move(generation));
  }
  return generations;
}

void keepNewestGenerations(std::vector<LogGeneration>& generations, LogHistory& history) {
  if (generations.size() <= LogHistory::kMaxGenerations) return;
  // Relies on the oldest-first order: of 2,003 generations the first 3 go.
  generations.erase(generations.begin(),
                    generations.end() - static_cast<std::ptrdiff_t>(LogHistory::kMaxGenerations));
  history.trimmed = true;
}

void finishDatedHistory(const SeriesFolderScan& scan, LogHistory& history, const NamePattern& pattern,
                        std::vector<LogGeneration> generations,
                        const std::optional<std::u16string>& currentName) {
  // Appended after sorting and before trimming, so the current file, which has no date values of
  // its own here, stays last, survives the cut and counts towards the limit.
  if (currentName) {
    LogGeneration current;
    current.name = *currentName;
    current.isLogItself = scan.isLogName(*currentName);
    current.isCurrent = true;
    generations.push_back(std::move(current));
    history.currentName = *currentName;
  }
  keepNewestGenerations(generations, history);
  history.generations = std::move(generations);
  history.kind = LogHistory::Kind::Dated;
  history.pattern = pattern;
  history.seriesText = pattern.text();
}

LogHistory listLogHistory(const SeriesFolderScan& scan) {
  LogHistory history;
  history.namesThinned = scan.namesThinned;
  const DatedChoice dated = chooseDatedPattern(scan, history);
  if (dated.pattern) {
    // Collects the skipped copies, so that history takes them on only once the dated reading is
    // accepted.
    LogHistory scratch;
    auto generations = datedGenerations(scan, *dated.pattern, scratch);
    const auto currentName = scan.findImpliedCurrentName(*dated.pattern);
    // A chosen pattern is accepted even when no file matches it. Without one, a lone match needs
    // both an existing current file and clear certainty; otherwise the numbered reading gets its
    // turn.
    const bool accepted = generations.size() >= 2 || scan.chosenPattern ||
                          (generations.size() == 1 && currentName && dated.certainty == kClearCertainty);
    if (accepted) {
      history.skippedCopies = std::move(scratch.skippedCopies);
      history.skippedCopyCount = scratch.skippedCopyCount;
      finishDatedHistory(scan, history, *dated.pattern, std::move(generations), currentName);
      return history;
    }
  }
  std::u16string base;
  std::vector<LogGeneration> generations;
  SkippedCopies skipped;
  // The log's own name may end in a number: app.log.2 first tries the base app.log. With fewer
  // than 2 generations the number is taken as part of the name, and app.log.2 becomes the base,
  // which would find app.log.2.1.
  if (!scan.numberedBase.empty()) {
    generations = mergeCompressedCopies(numberedGenerations(scan, scan.numberedBase), skipped);
    if (generations.size() >= 2) {
      base = scan.numberedBase;
    } else {
      // mergeCompressedCopies adds to the counts it is given, so those of the dropped attempt must
      // be cleared before the second merge.
      skipped = {};
    }
  }
  if (base.empty()) {
    base = scan.bareName;
    generations = mergeCompressedCopies(numberedGenerations(scan, base), skipped);
  }
  history.takeSkipped(skipped);
  std::sort(generations.begin(), generations.end(), numberedGenerationBefore);
  keepNewestGenerations(generations, history);
  history.generations = std::move(generations);
  // The base alone has number 0 and makes no numbered history; the kind then stays None while
  // generations still holds what was found.
  const bool numbered = std::any_of(history.generations.begin(), history.generations.end(),
                                    [](const LogGeneration& g) { return g.number != 0; });
  if (numbered) {
    history.kind = LogHistory::Kind::Numbered;
    history.seriesText = std::move(base);
    return history;
  }
  if (scan.plainName) {
    if (auto renamed = historyBehindCurrentName(scan, history)) return std::move(*renamed);
  }
  return history;
}

}  // namespace qv
