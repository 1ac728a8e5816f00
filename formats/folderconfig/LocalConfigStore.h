#pragma once
// The program's one store of folder configuration files (".varnek"): it reads the files that apply to
// a log file through a bounded cache keyed by path and stamp, and makes the changes the user asks for,
// each time reading the existing file first, refusing to touch one it cannot read, and writing
// atomically.
//
// One store is shared by the window thread and background resolution (archive entries of searches,
// saved results, evidence), so the cache is guarded by a mutex, and the read-change-write sequences of
// the changing operations are serialised so that two changes in this process never lose one another.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/Result.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/folderconfig/ConfigCandidates.h"
#include "formats/folderconfig/LocalConfig.h"

namespace qv {

// From the file system's attributes; zeros when the path does not exist.
LocalConfigStamp probeConfigFile(std::u16string_view path);

// The full path of a folder without trailing "/" (the root "/" stays).
std::u16string normalizeFolderPath(std::u16string_view folder);

// The store refused a write or an edit because the .varnek already there cannot be read as a valid
// configuration (it is never overwritten).
bool isExistingConfigNotValid(const Error& error);
// What a refusal of the store says ("a rule is not valid", ...), else the error's own text.
std::u16string localConfigErrorText(const Error& error);

// The configuration files that apply to one file.
struct LocalConfigChain {
  std::u16string fullPath;
  std::vector<std::shared_ptr<const LocalConfigEntry>> entries;  // farthest folder first
  std::vector<LocalConfigStamp> stamps;                          // every path probed, nearest first
};

inline constexpr std::size_t kMaxCachedConfigs = 256;
inline constexpr std::size_t kMaxConfigFolders = 64;

class LocalConfigStore {
 public:
  LocalConfigStore();
  LocalConfigStore(const LocalConfigStore&) = delete;
  LocalConfigStore& operator=(const LocalConfigStore&) = delete;

  // The cached entry of the path while its stamp is unchanged, else the file read again.
  std::shared_ptr<const LocalConfigEntry> readConfig(std::u16string_view folder,
                                                     std::u16string_view configPath,
                                                     const LocalConfigStamp& stamp);
  // The file's own folder and each folder above it (at most 64, up to "/"), no further than the first
  // configuration that says "root": true.
  LocalConfigChain configsForFile(std::u16string_view filePath);

  // A missing file gives a new, empty configuration; an unreadable or invalid one an error.
  Result<LocalConfig> loadForEdit(std::u16string_view configPath);
  // Empty when the folder has no configuration file.
  Result<std::optional<LocalConfig>> configForFolder(std::u16string_view folder);

  // Each gives the path written.
  Result<std::u16string> saveConfig(std::u16string_view folder, const LocalConfig& config);
  Result<std::u16string> setFolderRule(std::u16string_view folder, std::u16string_view pattern,
                                       const FormatReference& format);
  Result<std::u16string> setFileFormat(std::u16string_view filePath, const FormatReference& format);
  Result<std::u16string> setFolderDefault(std::u16string_view folder,
                                          const std::optional<FormatReference>& format);

  std::size_t cachedCount() const;

 private:
  struct Cached {
    LocalConfigStamp stamp;
    std::shared_ptr<const LocalConfigEntry> entry;
  };

  Result<std::u16string> saveLocked(std::u16string_view folder, const LocalConfig& config);

  mutable std::mutex cacheMutex_;  // guards cache_ only; files are read outside it
  std::unordered_map<std::u16string, Cached> cache_;
  std::mutex editMutex_;  // held through each read-change-write of a file
};

std::shared_ptr<LocalConfigStore> makeLocalConfigStore();

}  // namespace qv
