#pragma once
// What a new linked window must know before it creates its window, handed over in a small JSON file,
// and the list of a group's windows that the main window sends to every linked window.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Identifier.h"

namespace qv {

inline constexpr std::size_t kMaxLinkedSources = 64;

struct LinkedFileIdentity {
  std::uint64_t volume = 0;
  FileIdBytes fileId{};
};

struct LinkedSourceTime {
  std::uint8_t kind = 0;  // 1 instant, 2 local, 3 time of day
  std::int64_t ticks = 0;
};

struct LinkedSource {
  std::uint8_t kind = 0;  // 0 file, 1 event log
  std::u16string path;    // the file path, or the event-log source URI
  std::u16string format;  // empty: none
  std::optional<std::uint64_t> caret;
  std::optional<LinkedFileIdentity> identity;
  std::uint64_t size = 0;  // 0: not given
  std::optional<LinkedSourceTime> time;
  bool paused = false;
  bool wrap = false;
};

struct LinkedGroupRequest {
  std::uint32_t version = 1;
  std::u16string group;
  std::u16string instance;
  std::u16string parent;
  std::uint32_t parentPid = 0;
  std::vector<LinkedSource> sources;  // at most kMaxLinkedSources
  std::uint64_t active = 0;
  bool copyViewState = false;
  std::optional<std::pair<std::int32_t, std::int32_t>> placement;
};

struct LinkedWindowInfo {
  std::u16string instance;
  std::uint32_t window = 0;  // 1 the main window, 2 to 1000 linked windows
  std::u16string title;
  bool primary = false;
};

}  // namespace qv
