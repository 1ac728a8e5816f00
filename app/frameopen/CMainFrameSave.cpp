// Saving the settings and the recent lists. Both files are shared with every other Varnek process of
// the user, so both are written only under the configuration lock: when another process holds it, the
// change stays in memory and the save is tried again, never written without the lock.

#include "app/frame/CMainFrame.h"
#include "app/frame/hosts/FrameSettingsSaveHost.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/recent/JumpListPublish.h"
#include "app/shell/CShellLayout.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/settings/ConfigLock.h"
#include "core/settings/SettingsSave.h"
#include "os/integration/DesktopEntries.h"

namespace qv::app {
namespace {

constexpr std::int64_t kRecentRetryDelayMs = 2000;
// At exit no timer comes back: the lock is waited for this many times (each wait kConfigLockTimeoutMs).
constexpr int kForcedSaveAttempts = 3;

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

void FrameSettingsSaveHost::logSettingsSave(SettingsLogLevel level, std::u16string_view text,
                                            std::u16string_view path) {
  AppLog::instance().add(LogCategory::Application, logLevelOf(level), std::u16string(text),
                         std::u16string(path));
}

void FrameSettingsSaveHost::retrySettingsSave(std::chrono::milliseconds delay) {
  frame_.timers().start(4, delay.count());
}

void FrameSettingsSaveHost::setSettingsProblem(std::u16string_view key, std::u16string_view text,
                                               std::u16string_view path) {
  frame_.setProblem(FrameProblem{std::u16string(key), std::u16string(text), std::u16string(path), 0, 0});
}

void FrameSettingsSaveHost::clearSettingsProblem(std::u16string_view key) {
  frame_.clearProblem(std::u16string(key));
}

void FrameSettingsSaveHost::showSettingsStatus(std::u16string_view text, bool error) {
  frame_.setStatus(std::u16string(text), error);
}

SettingsSaver& CMainFrame::settingsSaver() {
  if (!settingsSaver_) {
    settingsSaveHost_ = std::make_unique<FrameSettingsSaveHost>(*this);
    SettingsSaveOptions options;
    options.dataFolder = start_->paths.dataFolder;
    options.linkedWindow = role_ == WindowRole::Linked;
    settingsSaver_ = std::make_unique<SettingsSaver>(std::move(options), *settingsSaveHost_);
    settingsSaver_->setBase(settingsBaseline_);
  }
  return *settingsSaver_;
}

bool CMainFrame::saveSettings(bool force) {
  // Safe mode ran without the user's workspace, monitored files, alert rules and custom formats:
  // writing its settings back would lose them.
  if (start_->global.safeMode) return false;
  // The main window owns the placement; a linked window keeps what the file says.
  if (role_ != WindowRole::Linked) takeWindowPlacement();
  if (shellLayout_ != nullptr) {
    settings_.explorer.width = shellLayout_->panelState(0).width;
    settings_.window.inspectorWidth = shellLayout_->panelState(1).width;
  }
  SettingsSaver& saver = settingsSaver();
  SettingsSaveOutcome outcome = saver.save(settings_, false);
  for (int attempt = 1; force && outcome == SettingsSaveOutcome::Postponed && attempt < kForcedSaveAttempts;
       ++attempt)
    outcome = saver.save(settings_, false);
  if (outcome == SettingsSaveOutcome::Saved) {
    settingsBaseline_ = saver.base();
    linkedWindows().pushSettingsChanged();
  }
  if (force && outcome == SettingsSaveOutcome::Postponed) {
    logToOutput(LogCategory::Application,
                u"Settings were not saved: another Varnek kept the configuration lock until Varnek closed",
                start_->paths.settingsFile);
  }
  // The recent lists follow every save that was not postponed, so that the exit keeps the files
  // opened in its last seconds.
  if (outcome != SettingsSaveOutcome::Postponed) saveRecentList();
  return outcome == SettingsSaveOutcome::Saved;
}

bool CMainFrame::saveRecentList() {
  RecentSaveRequest request;
  request.dataFolder = start_->paths.dataFolder;
  request.recentFile = start_->paths.recentFile;
  request.lockFolder = configLockFolder();
  request.safeMode = start_->global.safeMode;
  request.forensic = forensicSession().active;
  const RecentSaveOutcome outcome = qv::app::saveRecentList(recent_, settings_, request);
  if (outcome.postponed) {
    // Kept in memory; the next attempt merges it with whatever the other process wrote.
    timers_.start(5, kRecentRetryDelayMs);
    return false;
  }
  // Another window's opens came in with the merge: the Explorer's Recent Folders shows them too.
  if (outcome.listsChanged && settings_.explorer.visible) refillExplorerGroups();
  if (!outcome.written && !outcome.writeStatus) {
    logToOutput(LogCategory::Application,
                u"recent.txt could not be saved: " + errorText(outcome.writeStatus.error()),
                request.recentFile);
  }
  // The menu entry's tasks follow the settings after every save, as a jump list follows the lists.
  const JumpListFacts facts{role_ == WindowRole::Linked, request.forensic, start_->paths.portable};
  if (Status published = publishJumpList(start_->paths.executablePath, settings_, facts); !published)
    logToOutput(LogCategory::Application,
                u"The menu entry's tasks could not be changed: " + errorText(published.error()),
                applicationEntryPath());
  return outcome.written;
}

}  // namespace qv::app
