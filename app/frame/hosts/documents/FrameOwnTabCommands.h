#pragma once
// The metrics and event-log tabs' own commands, asked in the order the window asked them before the log
// views.

#include "app/framehost/commandtable/IOwnTabCommands.h"

namespace qv::app {

class CMainFrame;
class IEventTabWindow;
class IMetricsTabs;

class FrameOwnTabCommands final : public IOwnTabCommands {
 public:
  // Both tabs' components are made before it, and every component that calls it is released before them.
  FrameOwnTabCommands(CMainFrame& frame, IMetricsTabs& metrics, IEventTabWindow& eventTabs)
      : frame_(frame), metrics_(metrics), eventTabs_(eventTabs) {}

  bool eventTabActive() const override;
  bool runInMetricsOrEventTab(std::uint16_t id) override;

 private:
  CMainFrame& frame_;
  IMetricsTabs& metrics_;
  IEventTabWindow& eventTabs_;
};

}  // namespace qv::app
