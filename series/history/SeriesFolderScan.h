#pragma once
// The names of a log's folder that may belong to its history, gathered before it is known which reading
// of the log's name is the right one. Prepared from the name alone, filled while the folder is listed with
// its masks, then read by listLogHistory. One caller, one thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "series/evidence/SeriesEvidence.h"
#include "series/patterns/NamePattern.h"

namespace qv {

// The rank by which a thinned scan keeps names: tier first, then the name's date values.
struct SeriesNameRank {
  std::uint8_t tier = 0;
  NameValues values;
};

struct SeriesFolderScan {
  static constexpr std::size_t kMaxCandidateNames = 20'000;
  static constexpr std::size_t kThinnedNames = 10'000;
  static constexpr std::size_t kMaxCurrentNames = 8;
  static constexpr std::size_t kMaxNameLength = 512;

  std::u16string givenName;
  std::u16string bareName;  // without compression suffix
  std::optional<NamePattern> chosenPattern;
  std::u16string numberedBase;  // "app.log" for "app.log.3"; else empty
  std::u16string shapeKey;
  bool plainName = false;  // no reading, no number, no chosen pattern
  std::u16string stem;     // of a plain name
  std::vector<std::u16string> currentNames;
  std::vector<NamePattern> candidatePatterns;
  std::vector<std::u16string> candidateNames;  // as listed
  // Names are identities of files and compare exactly (two names differing in case are two files).
  std::unordered_set<std::u16string> seenNames;
  bool namesThinned = false;

  // One name of a listing (without its folder); kept when it may belong to the log.
  void offerName(std::u16string_view name);
  // Keeps the 10,000 names that rank first, in their listing order.
  void thinNames();
  SeriesNameRank nameRank(std::u16string_view name) const;
  // The name without compression suffix is the log's own name, case ignored.
  bool isLogName(std::u16string_view name) const;
  // The fixed current name the pattern implies, as the folder lists it.
  std::optional<std::u16string> findImpliedCurrentName(const NamePattern& pattern) const;
};

SeriesFolderScan scanSeriesFolder(std::u16string_view fileName,
                                  const std::optional<NamePattern>& chosenPattern);
// The masks (the first always ending in "*") to list the log's folder with, first mask first.
std::vector<std::u16string> seriesPatternList(const SeriesFolderScan& scan);

// Each character lower case, a run of ASCII digits as one '#': app_2026-10-14.log gives app_#-#-#.log.
std::u16string shapeKeyOfName(std::u16string_view name);

struct NumberedName {
  std::size_t baseLength = 0;  // the base ends before the last '.'
  std::uint64_t number = 0;
};
// A name that ends in "." and 1 to 6 digits of a value above 0.
std::optional<NumberedName> numberedSuffix(std::u16string_view name);

// Appends `mask` unless the list holds it already, case ignored.
void addPatternOnce(std::vector<std::u16string>& masks, std::u16string mask);

}  // namespace qv
