#pragma once
// The user's conditional monitors in monitors.json of the data folder. Every change is written at
// once and takes effect in memory only when the write succeeded; a file unreadable at start is never
// overwritten.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/MonitorDefinition.h"
#include "core/base/Checked.h"

namespace qv {

class MonitorStore {
 public:
  explicit MonitorStore(std::u16string folder);  // empty: the store cannot write

  void load();
  std::optional<MonitorDefinition> find(std::u16string_view id) const;
  // Adds a monitor (a new id when it has none) or replaces the one with its id.
  Checked<MonitorDefinition> add(MonitorDefinition monitor);
  Checked<void> remove(std::u16string_view id);
  Checked<void> save(const std::vector<MonitorDefinition>& monitors);

  const std::vector<MonitorDefinition>& monitors() const { return monitors_; }
  const std::u16string& loadError() const { return loadError_; }
  std::u16string path() const;

 private:
  std::u16string folder_;
  std::vector<MonitorDefinition> monitors_;
  std::u16string loadError_;
};

}  // namespace qv
