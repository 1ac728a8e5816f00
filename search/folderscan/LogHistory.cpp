/*
 * Sorts the names found in a folder into the numbered history of one log. scanSeriesFolder fixes
 * the names to look for, seriesPatternList turns them into masks, the listed names go in through
 * offerName, and listLogHistory builds the result. SeriesFolderScan carries the state between
 * these steps, so names must be offered before the history is listed. The masks are broad;
 * numberedSuffix decides which names count.
 */
#include "search/folderscan/LogHistory.h"

#include <algorithm>
#include <unordered_map>

#include "core/text/CaseText.h"
#include "search/folderscan/FolderRoot.h"

namespace qv {

namespace {

// Keeps the parsed number at 999999 or less, so it cannot overflow, and refuses an eight-digit
// suffix such as app.log.20240131.
constexpr std::size_t kMaxNumberDigits = 6;

// The generations of `base` among the candidates, one per generation: of two copies the one with the
// better compression rank stays (on equal rank the name that orders first), in the first one's place.
std::vector<LogGeneration> numberedGenerations(const SeriesFolderScan& scan, std::u16string_view base,
                                               LogHistory& copies) {
  std::vector<LogGeneration> generations;
  // Holds indexes into `generations`, not pointers, because the vector may move its elements as it
  // grows.
  std::unordered_map<std::u16string, std::size_t> byBareName;
  for (const auto& name : scan.candidateNames) {
    ArchiveKind compression = ArchiveKind::None;
    const std::u16string_view bare = uncompressedName(name, &compression);
    std::uint64_t number = 0;
    if (bare != base) {
      const auto suffix = numberedSuffix(bare, base);
      if (!suffix) continue;
      number = *suffix;
    }
    LogGeneration generation{name, compression, number, bare == scan.bareName};
    const auto [place, added] = byBareName.try_emplace(std::u16string(bare), generations.size());
    if (added) {
      generations.push_back(std::move(generation));
      continue;
    }
    LogGeneration& kept = generations[place->second];
    const std::uint32_t keptRank = compressionRank(kept.compression);
    const std::uint32_t newRank = compressionRank(generation.compression);
    const bool replace =
        newRank < keptRank || (newRank == keptRank && lessOrdinalIgnoreCase(generation.name, kept.name));
    // Both sides get the flag before the swap, so the kept entry still marks the log when another
    // copy of it wins.
    kept.isLogItself = generation.isLogItself = generation.isLogItself || kept.isLogItself;
    // After the swap `generation` holds the losing copy, whose name is the one recorded below; the
    // count goes on once the name list is full.
    if (replace) std::swap(kept, generation);
    ++copies.skippedCopyCount;
    if (copies.skippedCopies.size() < LogHistory::kMaxSkippedNames)
      copies.skippedCopies.push_back(generation.name);
  }
  return generations;
}

}  // namespace

void SeriesFolderScan::offerName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return;
  if (candidateNames.size() >= kMaxCandidateNames) {
    namesThinned = true;
    return;
  }
  // The set drops repeats, while the vector keeps the order in which names were first offered.
  if (offered.emplace(name).second) candidateNames.emplace_back(name);
}

std::optional<std::uint64_t> numberedSuffix(std::u16string_view name, std::u16string_view base) {
  // The length test demands at least one character after the dot and keeps the index at
  // base.size() within the name. For app.log.12 and base app.log, index 7 is the dot and "12" is
  // left to parse.
  if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != u'.') {
    return std::nullopt;
  }
  const std::u16string_view digits = name.substr(base.size() + 1);
  if (digits.size() > kMaxNumberDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  // Zero is kept for the base file itself, so app.log.0 is no generation.
  if (value == 0) return std::nullopt;
  return value;
}

SeriesFolderScan scanSeriesFolder(std::u16string_view fileName,
                                  const std::optional<std::u16string>& pattern) {
  (void)pattern;
  SeriesFolderScan scan;
  scan.bareName = std::u16string(uncompressedName(fileName));
  const std::size_t dot = scan.bareName.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) {
    const std::u16string_view base = std::u16string_view(scan.bareName).substr(0, dot);
    // For app.log.3 the last dot leaves app.log as base; for app.log the rest is "log", no number,
    // and numberedBase stays empty.
    if (numberedSuffix(scan.bareName, base)) scan.numberedBase = std::u16string(base);
  }
  return scan;
}

std::vector<std::u16string> seriesPatternList(const SeriesFolderScan& scan) {
  std::vector<std::u16string> masks;
  // The base's mask also lists every numbered name of the log itself.
  masks.push_back((scan.numberedBase.empty() ? scan.bareName : scan.numberedBase) + u"*");
  return masks;
}

LogHistory listLogHistory(const SeriesFolderScan& scan) {
  LogHistory history;
  history.namesThinned = scan.namesThinned;
  std::vector<LogGeneration> generations;
  std::u16string base;
  if (!scan.numberedBase.empty()) {
    // Collected apart, so that the copies counted in this attempt do not reach the history if the
    // base is given up.
    LogHistory copies;
    generations = numberedGenerations(scan, scan.numberedBase, copies);
    // A single match does not make a series: when app.log.3 stands alone, the fallback below takes
    // its whole name as the base.
    if (generations.size() >= 2) {
      base = scan.numberedBase;
      history.skippedCopies = std::move(copies.skippedCopies);
      history.skippedCopyCount = copies.skippedCopyCount;
    }
  }
  if (base.empty()) {
    base = scan.bareName;
    generations = numberedGenerations(scan, base, history);
  }
  // Highest number first puts the base file, number 0, at the end, where the trimming below does
  // not reach it.
  std::sort(generations.begin(), generations.end(), [](const LogGeneration& a, const LogGeneration& b) {
    if (a.number != b.number) return a.number > b.number;
    return lessOrdinalIgnoreCase(a.name, b.name);
  });
  if (generations.size() > LogHistory::kMaxGenerations) {
    generations.erase(
        generations.begin(),
        generations.begin() + static_cast<std::ptrdiff_t>(generations.size() - LogHistory::kMaxGenerations));
    history.trimmed = true;
  }
  const bool numbered = std::any_of(generations.begin(), generations.end(),
                                    [](const LogGeneration& g) { return g.number != 0; });
  if (numbered) {
    history.kind = LogHistory::Kind::numbered;
    history.seriesText = base;
  }
  history.generations = std::move(generations);
  return history;
}

}  // namespace qv
