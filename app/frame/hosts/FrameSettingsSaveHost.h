#pragma once
// What the settings save reaches of the main frame: its application log, Problems list, status strip
// and the deferred-save timer.

#include "core/settings/SettingsSave.h"

namespace qv::app {

class CMainFrame;

class FrameSettingsSaveHost : public ISettingsSaveHost {
 public:
  explicit FrameSettingsSaveHost(CMainFrame& frame) : frame_(frame) {}

  void logSettingsSave(SettingsLogLevel level, std::u16string_view text, std::u16string_view path) override;
  void retrySettingsSave(std::chrono::milliseconds delay) override;
  void setSettingsProblem(std::u16string_view key, std::u16string_view text,
                          std::u16string_view path) override;
  void clearSettingsProblem(std::u16string_view key) override;
  void showSettingsStatus(std::u16string_view text, bool error) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
