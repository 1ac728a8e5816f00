#pragma once
// The metrics and event-log tabs' own commands, asked in the order the window asked them before the log
// views.

#include "app/framehost/commandtable/IOwnTabCommands.h"

namespace qv::app {

class CMainFrame;

class FrameOwnTabCommands final : public IOwnTabCommands {
 public:
  explicit FrameOwnTabCommands(CMainFrame& frame) : frame_(frame) {}

  bool eventTabActive() const override;
  bool runInMetricsOrEventTab(std::uint16_t id) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
