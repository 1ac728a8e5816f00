#pragma once
// Sources dragged from one of the program's panels: files, folders, event logs and metrics, carried as
// a short text that any window of the program reads back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

// The drag format of the source text.
inline constexpr char kSourceDragFormat[] = "Varnek.Sources.1";

enum class DragItemKind : std::uint8_t { File = 0, Folder = 1, EventLog = 2, Metric = 3 };

struct DragItem {
  DragItemKind kind = DragItemKind::File;
  std::u16string text;  // a full path, an event log's source text or a metric's key
};

struct SourceDrag {
  std::uint32_t process = 0;
  std::vector<DragItem> items;
};

std::u16string_view dragItemKindName(DragItemKind kind);
std::optional<DragItemKind> parseDragItemKind(std::u16string_view text);

std::u16string formatSourceDrag(std::uint32_t process, const std::vector<DragItem>& items);
// The reason it is refused, for a text that is not a source drag of this version.
Checked<SourceDrag> parseSourceDrag(std::u16string_view text);

// The words for what is dragged: "app.log", "3 files", "1 folder", "Security event log", "2 sources".
std::u16string describeDragPayload(const std::vector<DragItem>& items);

}  // namespace qv
