#include "app/settingssave/SettingsSaveComponent.h"

#include <utility>

#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/linkedwindows/ILinkedSettings.h"
#include "app/recent/IRecentEntries.h"
#include "app/settingssave/ISettingsFileHost.h"
#include "core/log/AppLog.h"

namespace qv::app {
namespace {

LogLevel logLevelOf(SettingsLogLevel level) {
  switch (level) {
    case SettingsLogLevel::Info:
      return LogLevel::Info;
    case SettingsLogLevel::Warning:
      return LogLevel::Warn;
    case SettingsLogLevel::Error:
      return LogLevel::Error;
  }
  return LogLevel::Info;
}

}  // namespace

SettingsSaveComponent::SettingsSaveComponent(const FrameServices& services, ISettingsFileHost& host,
                                             IRecentEntries& recent)
    : start_(services.start),
      host_(host),
      recent_(recent),
      status_(services.status),
      problems_(services.problems),
      settings_(services.settings) {}

SettingsSaveComponent::~SettingsSaveComponent() = default;

void SettingsSaveComponent::setSettingsBaseline(std::string text) {
  settingsBaseline_ = std::move(text);
  if (settingsSaver_) settingsSaver_->setBase(settingsBaseline_);
}

SettingsSaver& SettingsSaveComponent::settingsSaver() {
  if (!settingsSaver_) {
    SettingsSaveOptions options;
    options.dataFolder = start_.paths.dataFolder;
    options.linkedWindow = host_.linkedWindow();
    // The saver reports through this component's own side of the save.
    ISettingsSaveHost& reports = *this;
    settingsSaver_ = std::make_unique<SettingsSaver>(std::move(options), reports);
    settingsSaver_->setBase(settingsBaseline_);
  }
  return *settingsSaver_;
}

bool SettingsSaveComponent::saveSettings(bool force) {
  // Safe mode ran without the user's workspace, monitored files, alert rules and custom formats:
  // writing its settings back would lose them.
  if (start_.global.safeMode) return false;
  // The main window owns the placement; a linked window keeps what the file says.
  if (!host_.linkedWindow()) host_.takeWindowPlacement();
  host_.takePanelWidths();
  SettingsSaver& saver = settingsSaver();
  // At exit no timer comes back to retry: a forced save waits once for the lock and then writes
  // without it, as losing the user's changes is worse than racing another writer.
  const SettingsSaveOutcome outcome = saver.save(settings_.settings(), force);
  if (outcome == SettingsSaveOutcome::Saved) {
    settingsBaseline_ = saver.base();
    peers_->linkedWindows.pushSettingsChanged();
  }
  // The recent lists follow every save that was not postponed, so that the exit keeps the files
  // opened in its last seconds.
  if (outcome != SettingsSaveOutcome::Postponed) recent_.saveRecentList(force);
  return outcome == SettingsSaveOutcome::Saved;
}

Status SettingsSaveComponent::saveSettingsNow() {
  if (start_.global.safeMode)
    return makeError(ErrorKind::Unsupported, "settings: safe mode leaves the settings file alone");
  if (saveSettings(true)) return ok();
  return settingsSaver().lastFailure();
}

void SettingsSaveComponent::logSettingsSave(SettingsLogLevel level, std::u16string_view text,
                                            std::u16string_view path) {
  AppLog::instance().add(LogCategory::Application, logLevelOf(level), std::u16string(text),
                         std::u16string(path));
}

void SettingsSaveComponent::retrySettingsSave(std::chrono::milliseconds delay) {
  host_.scheduleSettingsSave(delay.count());
}

void SettingsSaveComponent::setSettingsProblem(std::u16string_view key, std::u16string_view text,
                                               std::u16string_view path) {
  problems_.setProblem(FrameProblem{std::u16string(key), std::u16string(text), std::u16string(path), 0, 0},
                       false);
}

void SettingsSaveComponent::clearSettingsProblem(std::u16string_view key) {
  problems_.clearProblem(std::u16string(key));
}

void SettingsSaveComponent::showSettingsStatus(std::u16string_view text, bool error) {
  status_.setStatus(std::u16string(text), error);
}

void SettingsSaveComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.linkedWindows = peers.take<ILinkedSettings>()});
}

void SettingsSaveComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ILinkedSettingsSaves>(*this);
  peers.offer<ISettingsSaves>(*this);
}

}  // namespace qv::app
