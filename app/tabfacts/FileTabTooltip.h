#pragma once
// The tooltip of a file tab: the file, its size, encoding and format, whether it follows the end, and
// how it is watched.

#include <cstdint>
#include <optional>
#include <string>

namespace qv {
class DocumentSession;
class ICustomProfiles;
}  // namespace qv

namespace qv::app {

struct FileTabTooltipFacts {
  bool paused = false;
  std::optional<std::uint64_t> linesSincePause;  // when the document can tell
  bool monitored = false;                        // watched in the background
  bool unreadAlerts = false;
};

std::u16string fileTabTooltip(const DocumentSession& session, const ICustomProfiles* profiles,
                              const FileTabTooltipFacts& facts);

}  // namespace qv::app
