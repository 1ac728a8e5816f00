#pragma once
// Saving the window's settings. The file is shared with every other Varnek process of the user, so it
// is written only under the configuration lock: when another process holds it, the change stays in
// memory and the save is tried again later, never written without the lock. The save merges
// against the text the file is taken to hold (the baseline).

#include <memory>
#include <string>
#include <string_view>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/settingssave/ISettingsSaves.h"
#include "core/settings/SettingsSave.h"

namespace qv::app {

struct FrameServices;

class IProblemSink;
class ILinkedSettings;
class IRecentEntries;
class ISettingsFileHost;
class ISettingsSource;
class IStatusSink;

class SettingsSaveComponent : public IFrameComponent,
                              public ILinkedSettingsSaves,
                              public ISettingsSaves,
                              private ISettingsSaveHost {
 public:
  SettingsSaveComponent(const FrameServices& services, ISettingsFileHost& host, IRecentEntries& recent);
  ~SettingsSaveComponent() override;
  SettingsSaveComponent(const SettingsSaveComponent&) = delete;
  SettingsSaveComponent& operator=(const SettingsSaveComponent&) = delete;

  // The peers the window makes after it: the linked windows told of each save.
  struct Peers {
    ILinkedSettings& linkedWindows;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The recent lists follow every save that was not postponed.
  bool saveSettings(bool force) override;
  Status saveSettingsNow() override;
  // The text the settings file is taken to hold from now on; the next save merges against it.
  void setSettingsBaseline(std::string text) override;
  const std::string& settingsBaseline() const { return settingsBaseline_; }
  // Made on first use, for the window's role at that moment.
  SettingsSaver& settingsSaver();
  // The window's role changed: the next save makes the saver again for the new one.
  void resetSettingsSaver() override { settingsSaver_.reset(); }

 private:
  void logSettingsSave(SettingsLogLevel level, std::u16string_view text, std::u16string_view path) override;
  void retrySettingsSave(std::chrono::milliseconds delay) override;
  void setSettingsProblem(std::u16string_view key, std::u16string_view text,
                          std::u16string_view path) override;
  void clearSettingsProblem(std::u16string_view key) override;
  void showSettingsStatus(std::u16string_view text, bool error) override;

  const WindowStartRequest& start_;
  ISettingsFileHost& host_;
  IRecentEntries& recent_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IProblemSink& problems_;
  ISettingsSource& settings_;
  std::string settingsBaseline_;
  std::unique_ptr<SettingsSaver> settingsSaver_;
};

}  // namespace qv::app
