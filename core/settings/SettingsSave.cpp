#include "core/settings/SettingsSave.h"

#include <span>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsLayout.h"
#include "core/settings/SettingsMerge.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::string_view kMainWindowGroups[] = {"alert.", "monitor.source.", "search.session.",
                                                  "window.placement"};

HeldMutex takeLock(const SettingsSaveOptions& options) {
  if (options.lockFolder.empty()) return acquireConfigLock(options.lockTimeoutMs, kProductName);
  return acquireConfigLockIn(options.lockFolder, options.lockTimeoutMs, kProductName);
}

// Under the lock: what to write, given this process's text and base and what is on disk now. A file
// that is missing, unreadable or holds no setting at all is simply replaced. A file of an older layout
// is merged as the current layout, so that what it was read as, and its layout, are not written back.
std::string textToWrite(const std::u16string& path, std::string_view base, const std::string& ours,
                        std::span<const std::string_view> fromDisk) {
  const auto disk = readFileBytes(path, kMaxSettingsFileBytes);
  if (!disk || disk->find('=') == std::string::npos) return ours;
  return mergeSettingsText(base, ours, upgradeSettingsText(*disk), fromDisk);
}

}  // namespace

std::u16string settingsFilePath(std::u16string_view dataFolder) {
  std::u16string path(dataFolder);
  if (!path.empty() && path.back() != u'/') path += u'/';
  appendUtf16(path, kSettingsFileName);
  return path;
}

SettingsSaver::SettingsSaver(SettingsSaveOptions options, ISettingsSaveHost& host)
    : options_(std::move(options)), host_(host) {}

SettingsSaveOutcome SettingsSaver::save(const Settings& settings, bool force) {
  const std::u16string path = settingsFilePath(options_.dataFolder);
  (void)ensureDirectory(options_.dataFolder);  // a failure shows in the write below
  const std::string ours = writeSettingsText(settings);

  HeldMutex lock = takeLock(options_);
  if (!lock.owned()) {
    if (!force) {
      host_.logSettingsSave(SettingsLogLevel::Warning,
                            u"Settings save postponed: another Varnek holds the configuration lock", {});
      host_.retrySettingsSave(kSettingsSaveRetryDelay);
      return SettingsSaveOutcome::Postponed;
    }
    host_.logSettingsSave(SettingsLogLevel::Warning,
                          u"Settings saved without the configuration lock (another Varnek holds it)", {});
  }

  std::span<const std::string_view> fromDisk;
  if (options_.linkedWindow) fromDisk = kMainWindowGroups;
  const Status written = writeFileAtomic(path, textToWrite(path, base_, ours, fromDisk));
  lock.release();

  if (written) {
    // The base is our own text, not the merged one: the next save again counts as changed only
    // what this process changed.
    base_ = ours;
    if (lastSaveFailed_) {
      lastSaveFailed_ = false;
      host_.logSettingsSave(SettingsLogLevel::Info, u"Settings are saved again", path);
      host_.clearSettingsProblem(kSettingsSaveProblemKey);
    }
    return SettingsSaveOutcome::Saved;
  }
  lastFailure_ = written.error();
  const std::u16string text = u"Settings could not be saved: " + errorText(written.error());
  if (!lastSaveFailed_) {
    lastSaveFailed_ = true;
    host_.logSettingsSave(SettingsLogLevel::Error, text, path);
    host_.setSettingsProblem(kSettingsSaveProblemKey, text, path);
  }
  host_.showSettingsStatus(text, true);
  return SettingsSaveOutcome::Failed;
}

Status saveSettingsFile(const SettingsSaveOptions& options, std::string_view base, const Settings& settings) {
  const std::u16string path = settingsFilePath(options.dataFolder);
  (void)ensureDirectory(options.dataFolder);
  const std::string ours = writeSettingsText(settings);
  HeldMutex lock = takeLock(options);
  if (!lock.owned()) return makeError(ErrorKind::TimedOut, "settings: another Varnek is saving them");
  return writeFileAtomic(path, textToWrite(path, base, ours, {}));
}

}  // namespace qv
