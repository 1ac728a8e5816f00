/*
 * Keeps the list of monitors in memory and in one JSON file. A change is made on a copy, saved,
 * and taken over only after the write succeeded, so a failed save leaves the list in memory as it
 * was. load has to run before the first add, or the save would replace an existing file with the
 * new monitor alone. A failed load is remembered and blocks saving, which keeps an unreadable file
 * from being overwritten.
 */
#include "alerts/activation/MonitorStore.h"

#include <algorithm>

#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/PrefixedId.h"
#include "alerts/activation/ScheduleJson.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileFacts.h"
#include "core/system/RegularFile.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::uint64_t kMaxMonitorsFileBytes = 4'194'304;

bool hasId(const std::vector<MonitorDefinition>& list, std::u16string_view id) {
  return std::any_of(list.begin(), list.end(), [id](const MonitorDefinition& m) { return m.id == id; });
}

}  // namespace

MonitorStore::MonitorStore(std::u16string folder) : folder_(std::move(folder)) {}

std::u16string MonitorStore::path() const {
  return folder_ + u"/monitors.json";
}

void MonitorStore::load() {
  // List and error are both reset, so loading again after the file was repaired lifts the block on
  // saving.
  monitors_.clear();
  loadError_.clear();
  if (folder_.empty()) return;
  Result<std::string> bytes = readFileBytes(path(), kMaxMonitorsFileBytes);
  if (!bytes) {
    // A missing file is the normal first start: the list is empty, no error is kept, and saving
    // may create the file.
    if (bytes.error().kind != ErrorKind::NotFound)
      loadError_ = u"cannot be read: " + errorText(bytes.error());
    return;
  }
  Checked<std::vector<MonitorDefinition>> read = readMonitorsFile(utf8ToUtf16(*bytes));
  if (read)
    monitors_ = std::move(*read);
  else
    loadError_ = read.problem();
}

std::optional<MonitorDefinition> MonitorStore::find(std::u16string_view id) const {
  for (const MonitorDefinition& monitor : monitors_)
    if (monitor.id == id) return monitor;
  return std::nullopt;
}

Checked<MonitorDefinition> MonitorStore::add(MonitorDefinition monitor) {
  monitor.activation.schedule = normalizeSchedule(std::move(monitor.activation.schedule));
  if (monitor.id.empty()) {
    // Drawn again until no kept monitor has the id; a clash would make the code below replace that
    // monitor.
    do monitor.id = newPrefixedId(u'm');
    while (hasId(monitors_, monitor.id));
  }
  if (Checked<void> usable = validateMonitor(monitor); !usable) return usable.refusal();
  if (monitor.kind == MonitorKind::source) {
    // A file not there yet is watched for; a FIFO, device or folder would never be a log.
    auto facts = sys::factsOfPath(monitor.path, true, "monitor");
    const Status regular = facts ? sys::regularFileMode(facts->mode, "monitor") : ok();
    if (!regular) return Refusal{monitor.path + u": " + errorText(regular.error())};
  }
  std::vector<MonitorDefinition> copy = monitors_;
  const auto same = std::find_if(copy.begin(), copy.end(),
                                 [&monitor](const MonitorDefinition& m) { return m.id == monitor.id; });
  // A known id is replaced in its place and skips the limit, so a full list of 64 can still be
  // edited while a 65th monitor is refused.
  if (same != copy.end()) {
    *same = monitor;
  } else {
    if (copy.size() >= kMaxMonitors) return Refusal{u"Varnek keeps at most 64 monitors"};
    copy.push_back(monitor);
  }
  if (auto saved = save(copy); !saved) return saved.refusal();
  monitors_ = std::move(copy);
  // Handed back because it can differ from what was passed in: the id may be new and the schedule
  // is normalized.
  return monitor;
}

Checked<void> MonitorStore::remove(std::u16string_view id) {
  std::vector<MonitorDefinition> copy = monitors_;
  // The erasing is done on the copy, so an id that views a string inside monitors_ stays valid
  // during the search.
  const auto removed =
      std::erase_if(copy, [id](const MonitorDefinition& monitor) { return monitor.id == id; });
  if (removed == 0) return Refusal{u"The monitor no longer exists"};
  if (auto saved = save(copy); !saved) return saved;
  monitors_ = std::move(copy);
  return {};
}

Checked<void> MonitorStore::save(const std::vector<MonitorDefinition>& monitors) {
  if (folder_.empty()) return Refusal{u"no folder for monitors"};
  if (!loadError_.empty())
    return Refusal{u"monitors.json cannot be read (" + loadError_ +
                   u") - it is kept unchanged; fix or remove it first"};
  // A folder that cannot be made shows in the write that follows.
  (void)ensureDirectory(folder_);
  if (const Status written = writeFileAtomic(path(), toUtf8(writeMonitorsFile(monitors))); !written)
    return Refusal{u"monitors.json could not be written: " + errorText(written.error())};
  return {};
}

}  // namespace qv
