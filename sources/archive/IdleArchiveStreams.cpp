#include "sources/archive/IdleArchiveStreams.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "sources/archive/ArchiveEntrySource.h"

namespace qv {

namespace {

// A source is added when made and removed before it is torn down, both under this mutex, so a source
// found here is alive while the mutex is held. Sources are only try-locked under it: a source that holds
// its own lock and waits for this one never waits on a freeing in progress.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<ArchiveEntrySource*>& registry() {
  static std::vector<ArchiveEntrySource*> sources;
  return sources;
}

}  // namespace

void IdleArchiveStreams::add(ArchiveEntrySource* source) {
  std::lock_guard lock(registryMutex());
  registry().push_back(source);
}

void IdleArchiveStreams::remove(ArchiveEntrySource* source) {
  std::lock_guard lock(registryMutex());
  auto& sources = registry();
  sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

bool IdleArchiveStreams::freeOne(const ArchiveEntrySource* asking) {
  const std::int64_t now = steadyNowNs();
  const std::int64_t idleBefore = now - kIdleBeforeFreedMs * kNanosPerMilli;
  std::lock_guard lock(registryMutex());
  std::vector<std::pair<std::int64_t, ArchiveEntrySource*>> idle;
  for (ArchiveEntrySource* source : registry()) {
    if (source == asking || !source->holdsStream()) continue;
    const std::int64_t lastUse = source->lastUse();
    if (lastUse <= idleBefore) idle.emplace_back(lastUse, source);
  }
  std::sort(idle.begin(), idle.end());
  for (const auto& [lastUse, source] : idle) {
    if (source->releaseIfIdleSince(idleBefore)) return true;
  }
  return false;
}

}  // namespace qv
