#pragma once
// What the Inspector panel says about the active document: a header, then sections of label/value rows
// with short summaries and buttons. Built afresh on every refresh; the view only paints it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

enum class InspectorAction : std::uint8_t {
  None = 0,
  ChooseEncoding = 1,
  ChooseFormat = 2,  // View As
  ExplainFormatResolution = 3,
  EditLocalConfiguration = 4,
  PauseOrGoLive = 5,
  BuildFullLineIndex = 6,
  RotationPolicy = 7,
  RefreshMode = 8,
  BackgroundMonitoring = 9,
  AddAlert = 10,
  GoToLineOrOffset = 11,
  RevealInExplorer = 12,
  InspectRecord = 16,  // the RECORD view
  GoToTime = 17,
  ReadFileTimes = 18,
  DatedRotationSettings = 19,
};

enum class InspectorSectionId : std::uint32_t {
  File = 0,
  Product = 1,
  Live = 2,
  Position = 3,
  Record = 4,
  Monitoring = 5,
  Alerts = 6,
  Rotation = 7,
  Engine = 8,
  TimeRange = 9,
  DatedSeries = 10,
};

struct InspectorRow {
  std::u16string label;
  std::u16string value;
  std::u16string fullValue;  // the whole value when `value` is shortened or has line breaks
  std::u16string detail;     // grey text beside the value
  InspectorAction action = InspectorAction::None;
  std::uint16_t indent = 0;  // the record field's nesting level
  bool isField = false;
  bool wrap = false;
  bool error = false;
  bool dim = false;              // with an empty label: a note row
  std::uint64_t rangeStart = 0;  // document bytes a click on a field row marks
  std::uint64_t rangeEnd = 0;
  bool hasRange = false;
  std::uint32_t fieldIndex = 0;
  bool hasFieldIndex = false;

  friend bool operator==(const InspectorRow&, const InspectorRow&) = default;
};

struct InspectorButton {
  std::u16string label;
  InspectorAction action = InspectorAction::None;

  friend bool operator==(const InspectorButton&, const InspectorButton&) = default;
};

struct InspectorSection {
  InspectorSectionId id = InspectorSectionId::File;
  std::u16string title;
  std::u16string summary;  // shown beside a closed section's title
  std::vector<InspectorRow> rows;
  std::vector<InspectorButton> actions;

  InspectorRow& add(std::u16string label, std::u16string value,
                    InspectorAction action = InspectorAction::None);
  InspectorRow& addNote(std::u16string text);

  friend bool operator==(const InspectorSection&, const InspectorSection&) = default;
};

struct InspectorModel {
  std::uint32_t hasDocument = 0;
  std::uint32_t viewId = 0;
  bool findAvailable = false;
  bool alertAvailable = false;
  std::u16string name;
  std::u16string folder;
  std::u16string path;
  bool live = false;
  bool background = false;
  std::uint64_t newWhilePaused = 0;
  std::u16string warning;
  std::vector<InspectorSection> sections;
  std::optional<std::uint64_t> recordStart;
  std::optional<std::size_t> selectedSection;
  std::optional<std::size_t> selectedRow;

  // The section with that id, or null.
  const InspectorSection* section(InspectorSectionId id) const;

  friend bool operator==(const InspectorModel&, const InspectorModel&) = default;
};

}  // namespace qv
