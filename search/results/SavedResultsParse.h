#pragma once
// The strict readers of the lines of a saved results file. A refusal is one sentence, starting with
// its place. A refused line yields nothing partial.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "search/results/SavedResultsRecords.h"

namespace qv {

inline constexpr std::uint64_t kSavedResultsMaxStored = 100'000;
inline constexpr std::size_t kSavedResultsMaxSources = 20'000;

// Each line read, or the sentence that says why it is not usable.
Checked<SavedResultsHeader> parseSavedResultsHeader(std::u16string_view line);
Checked<SavedResult> parseSavedResultLine(std::u16string_view line, std::size_t sourceCount);
Checked<SavedSequence> parseSavedSequence(std::u16string_view line);

}  // namespace qv
