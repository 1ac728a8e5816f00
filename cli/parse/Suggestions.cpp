/*
 * Finds a near match for a mistyped command by measuring the edit distance from the lowered text
 * to the top-level words and the command names that are not reserved, keeping the closest one that
 * is near enough.
 */
#include "cli/parse/Suggestions.h"

#include <algorithm>
#include <vector>

#include "cli/table/CommandTable.h"
#include "core/text/find/CaseText.h"

namespace qv::cli {

std::size_t editDistance(std::u16string_view a, std::u16string_view b) {
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // The finished row moves to previous, which is why the result is read from there; with an
    // empty a it still holds the initial row.
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::optional<std::u16string> suggestCommand(std::u16string_view text) {
  const std::u16string lowered = toLowerAscii(text);
  if (lowered.empty()) return std::nullopt;
  std::size_t best = 3;
  std::optional<std::u16string_view> choice;
  auto consider = [&](std::u16string_view candidate) {
    const std::size_t distance = editDistance(candidate, lowered);
    // At most 2 edits, and fewer than half the candidate's length: a three-letter name allows 1 (2
    // < 3) but not 2 (4 > 3). On a tie the earlier candidate stays.
    if (distance < best && 2 * distance < std::max<std::size_t>(candidate.size(), 2)) {
      best = distance;
      choice = candidate;
    }
  };
  for (const TopCommand& top : topCommands()) consider(top.name);
  for (const CommandSpec& row : commandTable()) {
    if (row.availability != Availability::Reserved) consider(row.name);
  }
  if (!choice || *choice == lowered) return std::nullopt;
  return std::u16string(*choice);
}

}  // namespace qv::cli
