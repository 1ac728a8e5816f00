#pragma once
// An incident handed on as a folder: copies of its record and evidence files, a readable copy of each
// kept record list, the report as README.txt and bundle.json listing the files. The folder is written
// as "<name>.partial" and renamed when whole, so a bundle under its final name is always complete.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "incidents/model/AlertOccurrence.h"

namespace qv {

class IncidentStore;

struct IncidentBundle {
  std::u16string folder;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// The bundle written, or the sentence of the failure with the error behind it. With a folder name an
// existing complete bundle of that name is reused.
Checked<IncidentBundle> exportIncidentBundle(const IncidentStore& store, std::u16string_view id,
                                             std::u16string_view destination, std::u16string_view exportedBy,
                                             std::int64_t exportTime,
                                             std::optional<std::u16string> folderName = std::nullopt);

// One CSV field: quoted, with inner quotes doubled, when it holds a comma, a quote or a line break.
std::u16string csvQuote(std::u16string_view text);
// "trace-", the series' condition id and its label made safe, ".csv".
std::u16string traceCsvFileName(const AlertOccurrence& occurrence, const TraceSeries& series);

}  // namespace qv
