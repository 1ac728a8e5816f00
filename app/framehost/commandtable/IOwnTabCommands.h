#pragma once
// The commands a metrics or event-log tab shares with the log views (Copy, Select All, Go To Line,
// Previous and Next Record, Export...): such a tab in front carries them out itself, before the log
// view's handler is asked.

#include <cstdint>

namespace qv::app {

class IOwnTabCommands {
 public:
  virtual ~IOwnTabCommands() = default;

  // Whether the active tab is an event-log tab.
  virtual bool eventTabActive() const = 0;
  // False when no metrics or event-log tab in front took the command.
  virtual bool runInMetricsOrEventTab(std::uint16_t id) = 0;
};

}  // namespace qv::app
