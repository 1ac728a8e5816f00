/*
 * Works out what to look for beside a log and collects the names that qualify. scanSeriesFolder
 * derives the numbered base, date patterns and implied current names from the log's name, or a
 * stem if it has neither number nor date; seriesPatternList turns these into file masks, and
 * offerName tests single names against them more closely. The derived fields must be set before
 * the first offerName call, which relies on them. When the candidates reach their limit, they are
 * ranked and the weakest dropped, which namesThinned records.
 */
#include "series/history/SeriesFolderScan.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/text/find/CaseText.h"
#include "series/readings/NameReading.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

namespace {

// Longer digit runs are not rotation numbers: app.20261014 ends in 8 digits and gives none. The
// limit also keeps values at 999,999 or less, so nameRank can convert them to a signed 32-bit
// value without loss.
constexpr std::size_t kMaxRotationDigits = 6;

bool isFolderScanDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool endsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The name with everything from its first digit to its last replaced by one "*".
std::u16string digitsWildcard(std::u16string_view name) {
  const auto first = std::find_if(name.begin(), name.end(), isFolderScanDigit);
  if (first == name.end()) return std::u16string(name);
  // base() of the reverse iterator points just past the last digit, so app-2026-10-14.log becomes
  // app-*.log.
  const auto last = std::find_if(name.rbegin(), name.rend(), isFolderScanDigit).base();
  return std::u16string(name.begin(), first) + u"*" + std::u16string(last, name.end());
}

bool rankBefore(const SeriesNameRank& a, const SeriesNameRank& b) {
  if (a.tier != b.tier) return a.tier > b.tier;
  return compareNameValues(a.values, b.values) > 0;
}

}  // namespace

std::u16string shapeKeyOfName(std::u16string_view name) {
  std::u16string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!isFolderScanDigit(name[i])) {
      key += toLowerUnit(name[i]);
      continue;
    }
    // A whole run of digits gives one #, so app-9.log and app-10.log share the key app-#.log.
    key += u'#';
    while (i + 1 < name.size() && isFolderScanDigit(name[i + 1])) ++i;
  }
  return key;
}

std::optional<NumberedName> numberedSuffix(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view digits = name.substr(dot + 1);
  if (digits.empty() || digits.size() > kMaxRotationDigits) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : digits) {
    if (!isFolderScanDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  // Zero is refused because number 0 stands for the base itself; leading zeros are accepted, so
  // app.log.007 gives 7.
  if (value == 0) return std::nullopt;
  return NumberedName{dot, value};
}

void addPatternOnce(std::vector<std::u16string>& masks, std::u16string mask) {
  const bool present = std::any_of(masks.begin(), masks.end(), [&](const std::u16string& listed) {
    return equalsIgnoreCase(listed, mask);
  });
  if (!present) masks.push_back(std::move(mask));
}

SeriesFolderScan scanSeriesFolder(std::u16string_view fileName,
                                  const std::optional<NamePattern>& chosenPattern) {
  SeriesFolderScan scan;
  scan.givenName = fileName;
  scan.bareName = stripCompressionSuffix(fileName);
  scan.shapeKey = shapeKeyOfName(scan.bareName);
  scan.chosenPattern = chosenPattern;
  if (const auto numbered = numberedSuffix(scan.bareName)) {
    scan.numberedBase = scan.bareName.substr(0, numbered->baseLength);
  }
  const auto addCurrentName = [&](const NamePattern& pattern) {
    std::u16string current = pattern.impliedCurrentName();
    if (current.empty() || scan.currentNames.size() >= SeriesFolderScan::kMaxCurrentNames) return;
    const bool present =
        std::any_of(scan.currentNames.begin(), scan.currentNames.end(),
                    [&](const std::u16string& name) { return equalsIgnoreCase(name, current); });
    if (!present) scan.currentNames.push_back(std::move(current));
  };
  if (chosenPattern) {
    scan.candidatePatterns.push_back(*chosenPattern);
    addCurrentName(*chosenPattern);
    return scan;
  }
  for (NameReading& reading : readingsOfName(scan.bareName)) {
    // The current name has to be read before the next line moves the pattern out of the reading.
    addCurrentName(reading.pattern);
    scan.candidatePatterns.push_back(std::move(reading.pattern));
  }
  if (scan.candidatePatterns.empty() && scan.numberedBase.empty()) {
    scan.plainName = true;
    const std::size_t dot = scan.bareName.rfind(u'.');
    // app.log has the stem app; a name without a dot, or with its only dot in front such as .env,
    // is its own stem.
    scan.stem = dot == std::u16string::npos || dot == 0 ? scan.bareName : scan.bareName.substr(0, dot);
  }
  return scan;
}

std::vector<std::u16string> seriesPatternList(const SeriesFolderScan& scan) {
  std::vector<std::u16string> masks;
  masks.push_back((scan.numberedBase.empty() ? scan.bareName : scan.numberedBase) + u"*");
  std::u16string shape =
      scan.chosenPattern ? scan.chosenPattern->wildcardText() : digitsWildcard(scan.bareName);
  // The trailing * lets compressed copies and numbers after the name through. For app.log the
  // shape then equals the first mask and is not listed twice.
  if (shape.empty() || shape.back() != u'*') shape += u'*';
  addPatternOnce(masks, std::move(shape));
  if (scan.plainName) {
    addPatternOnce(masks, scan.stem + u"*");
    addPatternOnce(masks, u"*" + scan.bareName + u"*");
  }
  for (const std::u16string& current : scan.currentNames) addPatternOnce(masks, current);
  return masks;
}

void SeriesFolderScan::offerName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return;
  const std::u16string_view bare = stripCompressionSuffix(name);
  const std::u16string_view base = numberedBase.empty() ? std::u16string_view(bareName) : numberedBase;
  bool belongs = startsWithNoCase(bare, base) || shapeKeyOfName(bare) == shapeKey;
  belongs =
      belongs || std::any_of(candidatePatterns.begin(), candidatePatterns.end(), [&](const NamePattern& p) {
        // Any status but NoMatch is enough here, while datedGenerations later takes only a full
        // Match.
        return p.match(bare).status != NameMatch::Status::NoMatch;
      });
  belongs = belongs || (plainName && (startsWithNoCase(bare, stem) || endsWithNoCase(bare, bareName)));
  belongs =
      belongs || std::any_of(currentNames.begin(), currentNames.end(),
                             [&](const std::u16string& current) { return equalsIgnoreCase(bare, current); });
  // The order matters: only names that belong are remembered as seen. A name thinned out later
  // stays in seenNames, so offering it again does not bring it back.
  if (!belongs || !seenNames.emplace(name).second) return;
  if (candidateNames.size() >= kMaxCandidateNames) thinNames();
  candidateNames.emplace_back(name);
}

void SeriesFolderScan::thinNames() {
  if (candidateNames.size() <= kThinnedNames) return;
  std::vector<SeriesNameRank> ranks;
  ranks.reserve(candidateNames.size());
  for (const std::u16string& name : candidateNames) ranks.push_back(nameRank(name));
  std::vector<std::size_t> order(candidateNames.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorting indexes leaves the names in place and in step with their ranks. Equal ranks keep the
  // order in which the names were offered, so the earlier ones survive the cut.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rankBefore(ranks[a], ranks[b]); });
  order.resize(kThinnedNames);
  // Returns to the offered order: if the ranking chose indexes 7, 2, 5, the names are kept as 2,
  // 5, 7.
  std::sort(order.begin(), order.end());
  std::vector<std::u16string> kept;
  kept.reserve(kThinnedNames);
  for (const std::size_t index : order) kept.push_back(std::move(candidateNames[index]));
  candidateNames = std::move(kept);
  namesThinned = true;
}

SeriesNameRank SeriesFolderScan::nameRank(std::u16string_view name) const {
  const std::u16string_view bare = stripCompressionSuffix(name);
  const std::u16string_view base = numberedBase.empty() ? std::u16string_view(bareName) : numberedBase;
  const auto isCurrent = [&](const std::u16string& current) { return equalsIgnoreCase(bare, current); };
  // The top tier, so that thinning drops the base and the current names last.
  if (equalsIgnoreCase(bare, base) || std::any_of(currentNames.begin(), currentNames.end(), isCurrent)) {
    return {3, {}};
  }
  if (const auto numbered = numberedSuffix(bare); numbered && numbered->baseLength == base.size() &&
                                                  equalsIgnoreCase(bare.substr(0, base.size()), base)) {
    // Negated because rankBefore puts larger values first and lower numbers are newer: -1 for
    // app.log.1 comes before -2 for app.log.2.
    return {2, {-static_cast<std::int32_t>(numbered->number), 0, 0}};
  }
  for (const NamePattern& pattern : candidatePatterns) {
    const NameMatch match = pattern.match(bare);
    if (match.status == NameMatch::Status::Match) return {1, {match.day, match.secondOfDay, match.counter}};
  }
  // The scan's own patterns have been tried first; a name that fits none of them is ranked by its
  // first reading, and one without a reading falls to the lowest tier.
  const auto readings = readingsOfName(bare);
  if (!readings.empty())
    return {1, {readings.front().day, readings.front().secondOfDay, readings.front().counter}};
  return {0, {}};
}

bool SeriesFolderScan::isLogName(std::u16string_view name) const {
  return equalsIgnoreCase(stripCompressionSuffix(name), bareName);
}

std::optional<std::u16string> SeriesFolderScan::findImpliedCurrentName(const NamePattern& pattern) const {
  const std::u16string current = pattern.impliedCurrentName();
  if (current.empty()) return std::nullopt;
  for (const std::u16string& name : candidateNames) {
    // Compared with the compression suffix still on, so app.log.gz is not taken for the current
    // app.log. The folder's own spelling is returned, not the implied one.
    if (equalsIgnoreCase(name, current)) return name;
  }
  return std::nullopt;
}

}  // namespace qv
