#pragma once
// The lines of the incident journal "index.jsonl": an "occ" line holds the whole summary of one
// incident (a later line replaces an earlier one), a "del" line its removal.

#include <optional>
#include <string>
#include <string_view>

#include "incidents/model/AlertOccurrence.h"

namespace qv {

std::string indexLineJson(const OccurrenceSummary& summary);
std::string deletionLineJson(std::u16string_view id);

struct IndexLine {
  bool deletion = false;
  OccurrenceSummary summary;  // of a deletion: only the id
};

// Nothing for a line that is not a readable "occ" or "del" line.
std::optional<IndexLine> parseIndexLine(std::string_view utf8Line);

}  // namespace qv
