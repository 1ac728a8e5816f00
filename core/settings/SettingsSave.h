#pragma once
// Saving settings.ini under the configuration lock, merged with what other processes saved since
// this one last read or wrote it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/settings/ConfigLock.h"
#include "core/settings/Settings.h"

namespace qv {

inline constexpr auto kSettingsSaveRetryDelay = std::chrono::milliseconds(1500);
inline constexpr std::u16string_view kSettingsSaveProblemKey = u"settings-save";

enum class SettingsLogLevel : std::uint8_t { Info, Warning, Error };

// What a save needs of the window that owns it: its application log, its Problems list, its status
// strip and its save timer.
class ISettingsSaveHost {
 public:
  virtual ~ISettingsSaveHost() = default;
  virtual void logSettingsSave(SettingsLogLevel level, std::u16string_view text,
                               std::u16string_view path) = 0;
  // Arms the debounced save timer: the save is called again after `delay`.
  virtual void retrySettingsSave(std::chrono::milliseconds delay) = 0;
  virtual void setSettingsProblem(std::u16string_view key, std::u16string_view text,
                                  std::u16string_view path) = 0;
  virtual void clearSettingsProblem(std::u16string_view key) = 0;
  virtual void showSettingsStatus(std::u16string_view text, bool error) = 0;
};

struct SettingsSaveOptions {
  std::u16string dataFolder;
  std::u16string lockFolder;  // empty: the user's own (configLockFolder)
  // A linked window leaves alert rules, monitored sources, search sessions and the window placement
  // to the main window: those groups always keep what is on disk.
  bool linkedWindow = false;
  std::uint32_t lockTimeoutMs = kConfigLockTimeoutMs;
};

enum class SettingsSaveOutcome : std::uint8_t { Saved, Postponed, Failed };

// The window's save. It keeps the text of its last successful save (the base) so that a later save
// writes only the groups this process changed since and keeps everything else from the disk.
class SettingsSaver {
 public:
  SettingsSaver(SettingsSaveOptions options, ISettingsSaveHost& host);

  // Set once after reading: migrateInvestigationRoots of the record read (main window) or
  // writeSettingsText of it (linked window).
  void setBase(std::string base) { base_ = std::move(base); }
  const std::string& base() const { return base_; }
  bool lastSaveFailed() const { return lastSaveFailed_; }
  // Why the last failed save failed.
  const Error& lastFailure() const { return lastFailure_; }

  // `force` (exit, end of session) saves even without the lock; otherwise a busy lock postpones the
  // save and asks the host to retry.
  SettingsSaveOutcome save(const Settings& settings, bool force);

 private:
  SettingsSaveOptions options_;
  ISettingsSaveHost& host_;
  std::string base_;
  bool lastSaveFailed_ = false;
  Error lastFailure_;
};

std::u16string settingsFilePath(std::u16string_view dataFolder);

// The command line's save: `base` is migrateInvestigationRoots of the record as read. Fails with
// TimedOut when another process holds the lock.
Status saveSettingsFile(const SettingsSaveOptions& options, std::string_view base, const Settings& settings);

}  // namespace qv
