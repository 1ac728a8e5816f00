#pragma once
// A file watched in the background, as the settings keep it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/settings/records/RefreshMode.h"

namespace qv {

enum class SeriesMode : std::uint8_t { Auto = 0, On = 1, Off = 2 };

struct MonitoredSource {
  std::u16string path;
  bool enabled = true;
  std::u16string format;        // format id text
  std::uint8_t encoding = 0;    // an encoding value of the settings (0 auto)
  bool followOriginal = false;  // on rotation: follow the original file, else the name
  RefreshMode refresh;
  SeriesMode series = SeriesMode::Auto;
  // The dated-name pattern in its text form; the rotation engine parses it.
  std::optional<std::u16string> seriesPattern;
  std::optional<std::uint32_t> seriesHistory;  // the source's own history depth, when it has one

  friend bool operator==(const MonitoredSource&, const MonitoredSource&) = default;
};

}  // namespace qv
