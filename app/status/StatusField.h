#pragma once
// One field of the status strip: what it says, how it shrinks and whether a click on it counts.
// The frame builds the whole list every time; the strip compares lists field by field.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::app {

using ColourRef = std::uint32_t;                               // 0x00BBGGRR
inline constexpr ColourRef kDefaultStatusColour = 0xFF000000;  // the strip's own text colour

constexpr ColourRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColourRef(r) | (ColourRef(g) << 8) | (ColourRef(b) << 16);
}

enum StatusFieldId : std::int32_t {
  kFieldMessage = 0,
  kFieldMonitoringPaused = 1,
  kFieldLive = 2,
  kFieldPosition = 3,
  kFieldSize = 4,
  kFieldEncoding = 5,
  kFieldFormat = 6,
  kFieldLineEndings = 7,
  kFieldLineIndex = 8,
  kFieldTimeRange = 9,
  kFieldAlerts = 10,
  kFieldProblems = 11,
  kFieldForensic = 13,
};

struct StatusField {
  std::int32_t id = 0;
  std::u16string text;
  std::u16string tooltip;  // for field 0 an empty tooltip shows the text itself
  ColourRef colour = kDefaultStatusColour;
  std::u16string compactText;
  std::u16string minWidthSample;
  std::u16string maxWidthSample;
  std::int32_t hideRank = 0;  // 0: never hidden; the highest rank goes first
  bool rightAligned = false;
  bool clickable = false;
  bool chevron = false;

  friend bool operator==(const StatusField&, const StatusField&) = default;
};

// Appends a field with that number, text, tooltip, colour and click and menu flags; its further texts are
// empty, it is never hidden and not right-aligned. The caller may add what the field shows when short of
// room.
StatusField& appendStatusField(std::vector<StatusField>& fields, std::int32_t id, std::u16string text,
                               std::u16string tooltip, bool clickable, bool menu, ColourRef colour);

// The theme's status colours (the theme chooses them for light and dark).
struct StatusColours {
  ColourRef success = rgb(26, 127, 55);
  ColourRef warning = rgb(154, 103, 0);
  ColourRef error = rgb(207, 34, 46);
};

}  // namespace qv::app
