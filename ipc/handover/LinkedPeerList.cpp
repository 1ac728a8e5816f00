/*
 * Keeps one peer per instance id, ordered by window number, and produces the report and the
 * description that go with such peers. upsert cuts oversized titles and source lists, replaces or
 * appends, then sorts. buildLinkedReport applies the same two limits on the sending side.
 */
#include "ipc/handover/LinkedPeerList.h"

#include <algorithm>

#include "core/base/Format.h"
#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/message/IpcLimits.h"

namespace qv {
namespace {

constexpr std::size_t kDescribedNames = 4;

}  // namespace

// The pointer leads into the vector, so it must not be kept across upsert or remove, which move or
// destroy elements. An unknown id gives nullptr.
const LinkedPeer* LinkedPeerList::find(std::u16string_view instance) const {
  const auto found = std::find_if(peers_.begin(), peers_.end(),
                                  [instance](const LinkedPeer& peer) { return peer.instance == instance; });
  return found == peers_.end() ? nullptr : &*found;
}

Status LinkedPeerList::upsert(LinkedPeer peer) {
  if (!isIpcId(peer.instance)) return makeError(ErrorKind::InvalidArgument, "linked window id");
  if (peer.title.size() > kMaxLinkedTitle) peer.title.resize(kMaxLinkedTitle);
  if (peer.sources.size() > kMaxLinkedSources) peer.sources.resize(kMaxLinkedSources);
  const auto found = std::find_if(peers_.begin(), peers_.end(),
                                  [&](const LinkedPeer& known) { return known.instance == peer.instance; });
  // A known instance is replaced whole, with no merging of old fields, even when the list is full;
  // the limit stops new instances alone.
  if (found != peers_.end()) {
    *found = std::move(peer);
  } else if (peers_.size() < kMaxLinkedPeers) {
    peers_.push_back(std::move(peer));
  } else {
    return makeError(ErrorKind::LimitExceeded, "linked windows");
  }
  // Sorting follows each change because a replaced peer can bring a new number: one that goes from
  // 0 to 3 moves behind window 2. Stability keeps peers with equal numbers, such as several still
  // at 0, in their earlier order.
  std::stable_sort(peers_.begin(), peers_.end(),
                   [](const LinkedPeer& a, const LinkedPeer& b) { return a.window < b.window; });
  return ok();
}

// Tells whether a peer was there. Erasing keeps the order of the rest, so no sort is needed.
bool LinkedPeerList::remove(std::u16string_view instance) {
  return std::erase_if(peers_, [instance](const LinkedPeer& peer) { return peer.instance == instance; }) != 0;
}

IpcCommand buildLinkedReport(const std::u16string& instance, const std::u16string& group,
                             std::uint32_t window, const std::u16string& title,
                             const std::vector<std::u16string>& names, std::uint32_t active,
                             std::uint64_t windowHandle, const std::u16string& node) {
  IpcCommand report;
  report.kind = IpcKind::LinkedWindowReport;
  report.instanceId = instance;
  report.groupId = group;
  report.windowNumber = window;
  report.title = title.substr(0, kMaxLinkedTitle);
  for (const std::u16string& name : names) {
    // Counts accepted names, so skipped ones take up no room.
    if (report.paths.size() >= kMaxLinkedSources) break;
    if (name.empty() || name.size() > kIpcMaxPathUnits) continue;
    report.paths.push_back(name);
  }
  // The index is held within the list: active 7 with 3 paths becomes 2. Without the test for an
  // empty list, size() - 1 would wrap around.
  if (!report.paths.empty())
    report.activeSource =
        std::min<std::uint32_t>(active, static_cast<std::uint32_t>(report.paths.size() - 1));
  report.windowHandle = windowHandle;
  // A node that is not a valid id is left out and does not stop the report.
  if (isIpcId(node)) report.nodeId = node;
  return report;
}

std::u16string describeLinkedWindows(const std::vector<LinkedPeer>& peers) {
  std::u16string text;
  for (const LinkedPeer& peer : peers) {
    if (!text.empty()) text += u'\n';
    text += peer.window == 0 ? std::u16string(u"A new window (starting)") : format(u"Window {}", peer.window);
    if (peer.sources.empty()) {
      text += u" - no sources open";
    } else {
      text += u" - ";
      for (std::size_t i = 0; i < peer.sources.size() && i < kDescribedNames; ++i) {
        if (i != 0) text += u", ";
        text += peer.sources[i];
      }
      if (peer.sources.size() > kDescribedNames)
        text += format(u" and {} more", peer.sources.size() - kDescribedNames);
    }
    if (!peer.responding) text += u" (not responding)";
  }
  return text;
}

}  // namespace qv
