#pragma once
// A window for component tests that reads no view and keeps its settings in memory, counting the saves
// asked for.

#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "core/settings/Settings.h"

namespace qv::test {

class FakeSettingsWindow : public app::IActiveViewSource, public app::ISettingsSource {
 public:
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++saves; }

  Settings settings_;
  int saves = 0;
};

}  // namespace qv::test
