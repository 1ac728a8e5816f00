#pragma once
// The generations of a rotating log, found from file names alone: app.log, app.log.1, app.log.2.gz …,
// a higher number being older and a compressed copy of a generation counting once. This is the least a
// search over a log's history needs; dated series (name patterns with date tokens) are not read here,
// so a log named by one has only itself as history.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sources/archive/ArchiveKind.h"

namespace qv {

// The names of a log's folder that may belong to its history, offered while the folder is listed.
struct SeriesFolderScan {
  static constexpr std::size_t kMaxCandidateNames = 20'000;
  static constexpr std::size_t kMaxNameLength = 512;

  std::u16string bareName;      // the log's name without compression suffix
  std::u16string numberedBase;  // "app.log" for "app.log.3"; empty when the name has no number
  std::vector<std::u16string> candidateNames;
  std::unordered_set<std::u16string> offered;
  bool namesThinned = false;  // more names were offered than kept

  void offerName(std::u16string_view name);
};

struct LogGeneration {
  std::u16string name;  // as the folder lists it
  ArchiveKind compression = ArchiveKind::None;
  std::uint64_t number = 0;  // 0 for the base file itself
  bool isLogItself = false;
};

struct LogHistory {
  enum class Kind : std::uint8_t { none = 0, numbered = 1, dated = 2 };
  static constexpr std::size_t kMaxGenerations = 2'000;
  static constexpr std::size_t kMaxSkippedNames = 16;

  Kind kind = Kind::none;
  std::u16string seriesText;               // the base name the numbers follow
  std::vector<LogGeneration> generations;  // oldest first
  std::vector<std::u16string> skippedCopies;
  std::uint32_t skippedCopyCount = 0;
  bool trimmed = false;  // more than kMaxGenerations; the oldest were dropped
  bool namesThinned = false;
};

// `pattern` is a dated series pattern, which this history does not read (it is kept for the callers'
// sake and ignored).
SeriesFolderScan scanSeriesFolder(std::u16string_view fileName, const std::optional<std::u16string>& pattern);
// The file-name masks (each ending in "*") to list the log's folder with.
std::vector<std::u16string> seriesPatternList(const SeriesFolderScan& scan);
LogHistory listLogHistory(const SeriesFolderScan& scan);

// The N of a name that is `base`, "." and 1 to 6 digits with a value above 0.
std::optional<std::uint64_t> numberedSuffix(std::u16string_view name, std::u16string_view base);

}  // namespace qv
