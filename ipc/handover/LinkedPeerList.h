#pragma once
// The main window's list of its linked windows, the report a linked window sends to build it, and the
// words that describe the group.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "ipc/message/IpcCommand.h"

namespace qv {

inline constexpr std::size_t kMaxLinkedPeers = 32;
inline constexpr std::size_t kMaxLinkedTitle = 512;

struct LinkedPeer {
  std::u16string instance;
  std::u16string group;
  std::uint32_t window = 0;  // 0 until its first report
  std::uint32_t pid = 0;
  std::u16string title;
  std::vector<std::u16string> sources;  // names, at most 64
  std::uint32_t active = 0;
  bool responding = true;
  std::u16string node;
};

class LinkedPeerList {
 public:
  const std::vector<LinkedPeer>& peers() const { return peers_; }
  const LinkedPeer* find(std::u16string_view instance) const;
  // Invalid argument "linked window id" for an id that is not 32 lower-case hex digits; limit exceeded
  // "linked windows" for a new peer beyond 32.
  Status upsert(LinkedPeer peer);
  bool remove(std::u16string_view instance);
  bool empty() const { return peers_.empty(); }
  std::size_t size() const { return peers_.size(); }

 private:
  std::vector<LinkedPeer> peers_;  // ascending by window number, stable
};

// The report of a linked window to its main window (kind 17).
IpcCommand buildLinkedReport(const std::u16string& instance, const std::u16string& group,
                             std::uint32_t window, const std::u16string& title,
                             const std::vector<std::u16string>& names, std::uint32_t active,
                             std::uint64_t windowHandle, const std::u16string& node);

// One line per window: "Window 3 - a.log, b.log, c.log, d.log and 2 more (not responding)".
std::u16string describeLinkedWindows(const std::vector<LinkedPeer>& peers);

}  // namespace qv
