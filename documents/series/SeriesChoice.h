#pragma once
// A document's own choice of dated rotation: whether its file is followed as a dated series, the name
// pattern the user chose for it, and how many previous files its rotation history shows. Kept with the
// document and saved with its view state as "series", "seriesPattern" and "seriesHistory".

#include <cstdint>
#include <optional>
#include <string>

#include "core/settings/records/MonitoredSource.h"

namespace qv {

struct SeriesChoice {
  SeriesMode mode = SeriesMode::Auto;
  std::optional<std::u16string> chosenPattern;  // the text of a dated-name pattern
  std::optional<std::uint32_t> historyDepth;    // none: the setting's count

  friend bool operator==(const SeriesChoice&, const SeriesChoice&) = default;
};

}  // namespace qv
