/*
 * Finds and caches the configuration files on the way from a file's folder up to the root, and
 * changes them on request. Lookups probe each path for a stamp and go through readConfig, which
 * reuses a cached entry while the stamp is equal. The set operations bypass the cache: under
 * editMutex_ they load the file from disk, alter the LocalConfig and hand it to saveLocked, which
 * validates, writes and drops the cached entry. cacheMutex_ is taken inside editMutex_ there, so
 * code holding cacheMutex_ must not wait for editMutex_.
 */
#include "formats/folderconfig/LocalConfigStore.h"

#include <algorithm>
#include <cstring>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"
#include "formats/folderconfig/FolderConfigFile.h"
#include "formats/folderconfig/RulePattern.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

// These texts also identify the errors: the two functions below compare Error::context with them,
// so an error made here has to carry one of these constants to be recognised.
constexpr char kNotValidText[] = "the existing .varnek is not valid (fix or delete it first)";
constexpr char kPatternNotValid[] = "the pattern is not valid";
constexpr char kNotAFilePath[] = "not a file path";
constexpr char kRuleNotValid[] = "a rule is not valid";
constexpr char kDefaultNotValid[] = "the default format is not valid";
constexpr std::size_t kInitialBuckets = 8;

// A failed read becomes an entry with a problem and no configuration, so readConfig can cache it
// like any other and does not try the file again until its stamp changes.
LocalConfigEntry readConfigEntry(std::u16string_view folder, std::u16string_view configPath,
                                 const LocalConfigStamp& stamp) {
  LocalConfigEntry entry{std::u16string(folder), std::u16string(configPath), std::nullopt, {}};
  // A size already known to be over the limit saves the read. The limit is passed to the read as
  // well, because the file may have grown since the probe.
  auto bytes = stamp.size > kMaxFolderConfigBytes
                   ? Result<std::string>(makeError(ErrorKind::InvalidData, kReadTooLarge))
                   : readFileBytes(configPath, kMaxFolderConfigBytes);
  if (!bytes) {
    entry.problems.push_back({kLocalConfigError, isReadTooLarge(bytes.error())
                                                     ? folderConfigTooLargeText()
                                                     : u"cannot be read: " + errorText(bytes.error())});
    return entry;
  }
  LocalConfigReadResult read = readFolderConfigFile(*bytes);
  entry.config = std::move(read.config);
  entry.problems = std::move(read.problems);
  return entry;
}

// Whether a configuration file is there to be kept. Only a path that is certainly missing counts as
// absent: a probe that fails otherwise (a share that drops out, a link loop) must not let a change
// write a new file over one that exists.
Result<bool> configFileExists(std::u16string_view configPath) {
  auto facts = sys::factsOfPath(configPath, true, "LocalConfigStore: probe");
  if (!facts) {
    if (facts.error().kind == ErrorKind::NotFound) return false;
    return facts.error();
  }
  // A folder of that name counts as no configuration file, as it does in probeConfigFile.
  return !facts->isDirectory();
}

bool isRuleValid(const LocalConfigRule& rule) {
  return checkRulePattern(rule.match).hasValue() && formatIdFromText(rule.format).has_value();
}

}  // namespace

bool isExistingConfigNotValid(const Error& error) {
  return error.context != nullptr && std::strcmp(error.context, kNotValidText) == 0;
}

std::u16string localConfigErrorText(const Error& error) {
  for (const char* own : {kNotValidText, kPatternNotValid, kNotAFilePath, kRuleNotValid, kDefaultNotValid})
    if (error.context != nullptr && std::strcmp(error.context, own) == 0)
      return std::u16string(own, own + std::strlen(own));
  return errorText(error);
}

// A probe that fails for whatever reason looks like a missing file here, with only the path set;
// this is enough for lookups, while edits use configFileExists, which passes such failures on.
LocalConfigStamp probeConfigFile(std::u16string_view path) {
  LocalConfigStamp stamp;
  stamp.path = std::u16string(path);
  auto facts = sys::factsOfPath(path, true, "probeConfigFile");
  if (!facts || facts->isDirectory()) return stamp;
  stamp.exists = true;
  stamp.lastWrite = facts->lastWriteTicks();
  stamp.size = facts->size;
  return stamp;
}

std::u16string normalizeFolderPath(std::u16string_view folder) {
  return std::u16string(trimTrailingSeparators(fullPathName(folder)));
}

LocalConfigStore::LocalConfigStore() {
  cache_.max_load_factor(1.0f);
  cache_.rehash(kInitialBuckets);
}

std::shared_ptr<const LocalConfigEntry> LocalConfigStore::readConfig(std::u16string_view folder,
                                                                     std::u16string_view configPath,
                                                                     const LocalConfigStamp& stamp) {
  // Paths name files exactly on Linux, so the key is the path as it stands (no case folding).
  const std::u16string key(configPath);
  {
    std::lock_guard lock(cacheMutex_);
    auto found = cache_.find(key);
    // The whole stamp is compared, so a change in the write time or the size alone is enough to
    // read the file again.
    if (found != cache_.end() && found->second.stamp == stamp) return found->second.entry;
  }
  // Read outside the lock: a slow share must not hold up the other users. Two threads that read the
  // same file meanwhile store equal entries.
  auto entry = std::make_shared<const LocalConfigEntry>(readConfigEntry(folder, configPath, stamp));
  std::lock_guard lock(cacheMutex_);
  // A full cache is emptied rather than trimmed. Chains handed out earlier share ownership of
  // their entries, so those stay valid.
  if (cache_.size() >= kMaxCachedConfigs) cache_.clear();
  cache_[key] = Cached{stamp, entry};
  return entry;
}

LocalConfigChain LocalConfigStore::configsForFile(std::u16string_view filePath) {
  LocalConfigChain chain;
  chain.fullPath = fullPathName(filePath);
  std::vector<std::u16string> folders = pathAncestors(chain.fullPath);
  if (folders.size() > kMaxConfigFolders) folders.resize(kMaxConfigFolders);
  for (const std::u16string& folder : folders) {
    std::u16string configPath = folderConfigPath(folder);
    // The stamp is kept even when there is no file, so the chain also records the paths at which a
    // configuration could appear later.
    chain.stamps.push_back(probeConfigFile(configPath));
    // The reference points into the vector and holds only until the next push_back, which comes in
    // the next round.
    const LocalConfigStamp& stamp = chain.stamps.back();
    if (!stamp.exists) continue;
    auto entry = readConfig(folder, configPath, stamp);
    chain.entries.push_back(entry);
    // The root entry itself is already in the chain when the walk ends. An entry that failed to
    // read has no configuration and so cannot end it.
    if (entry->config && entry->config->root) break;
  }
  // Only the entries are turned round: with files in /a/b and /a they were collected as /a/b, /a
  // and leave as /a, /a/b. The stamps stay nearest first.
  std::reverse(chain.entries.begin(), chain.entries.end());
  return chain;
}

// Reads from disk instead of the cache, so an edit builds on what the file holds now. Warnings do
// not hinder an edit; an error in the content gives the fixed kNotValidText, without the reader's
// own message.
Result<LocalConfig> LocalConfigStore::loadForEdit(std::u16string_view configPath) {
  auto exists = configFileExists(configPath);
  if (!exists) return exists.error();
  if (!*exists) return LocalConfig{};
  auto bytes = readFileBytes(configPath, kMaxFolderConfigBytes);
  if (!bytes) return bytes.error();
  LocalConfigReadResult read = readFolderConfigFile(*bytes);
  if (!read.config) return makeError(ErrorKind::InvalidData, kNotValidText);
  return std::move(*read.config);
}

Result<std::optional<LocalConfig>> LocalConfigStore::configForFolder(std::u16string_view folder) {
  const std::u16string configPath = folderConfigPath(normalizeFolderPath(folder));
  // Asked before loading, because loadForEdit answers a missing file with an empty configuration,
  // which could not be told from a file that sets nothing.
  auto exists = configFileExists(configPath);
  if (!exists) return exists.error();
  if (!*exists) return std::optional<LocalConfig>();
  auto config = loadForEdit(configPath);
  if (!config) return config.error();
  return std::optional<LocalConfig>(std::move(*config));
}

Result<std::u16string> LocalConfigStore::saveConfig(std::u16string_view folder, const LocalConfig& config) {
  std::lock_guard edit(editMutex_);
  return saveLocked(folder, config);
}

// The caller must hold editMutex_, which is not recursive, so this must not lock it again. Both
// validity tests come before the write, so a refused configuration leaves the file on disk as it
// was.
Result<std::u16string> LocalConfigStore::saveLocked(std::u16string_view folder, const LocalConfig& config) {
  const std::u16string configPath = folderConfigPath(normalizeFolderPath(folder));
  if (!std::all_of(config.rules.begin(), config.rules.end(), isRuleValid)) {
    return makeError(ErrorKind::InvalidArgument, kRuleNotValid);
  }
  if (!config.defaultFormat.empty() && !formatIdFromText(config.defaultFormat)) {
    return makeError(ErrorKind::InvalidArgument, kDefaultNotValid);
  }
  if (auto written = writeFileAtomic(configPath, writeFolderConfigText(config)); !written)
    return written.error();
  // Dropping the entry makes the next lookup read the file even if the write left its size and
  // time equal to the old stamp.
  std::lock_guard lock(cacheMutex_);
  cache_.erase(configPath);
  return configPath;
}

Result<std::u16string> LocalConfigStore::setFolderRule(std::u16string_view folder,
                                                       std::u16string_view pattern,
                                                       const FormatReference& format) {
  if (!checkRulePattern(pattern)) return makeError(ErrorKind::InvalidArgument, kPatternNotValid);
  const std::u16string normalFolder = normalizeFolderPath(folder);
  const std::u16string match = normalizeRulePattern(pattern);
  std::lock_guard edit(editMutex_);
  auto config = loadForEdit(folderConfigPath(normalFolder));
  if (!config) return config.error();
  auto& rules = config->rules;
  // Exact comparison: on Linux "App.log" and "app.log" are two files and may carry two rules.
  rules.erase(
      std::remove_if(rules.begin(), rules.end(), [&](const LocalConfigRule& r) { return r.match == match; }),
      rules.end());
  // The new rule goes to the end because the last match wins. With "*.log" and then "app.log"
  // present, setting "*.log" again moves it behind "app.log", and it now decides for app.log too.
  // Its empty node means that unknown members of the replaced rule are not carried over.
  rules.push_back({match, formatIdText(format), {}});
  return saveLocked(normalFolder, *config);
}

Result<std::u16string> LocalConfigStore::setFileFormat(std::u16string_view filePath,
                                                       const FormatReference& format) {
  const std::u16string full = fullPathName(filePath);
  const std::u16string folder = parentPath(full);
  // For "/var/log/app.log" the last slash is at 8 and the name is "app.log"; a path ending in "/"
  // gives an empty name and is refused below.
  const std::size_t slash = full.rfind(u'/');
  const std::u16string name = slash == std::u16string::npos ? std::u16string() : full.substr(slash + 1);
  if (folder.empty() || name.empty()) return makeError(ErrorKind::InvalidArgument, kNotAFilePath);
  std::lock_guard edit(editMutex_);
  auto config = loadForEdit(folderConfigPath(folder));
  if (!config) return config.error();
  auto& rules = config->rules;
  rules.erase(std::remove_if(
                  rules.begin(), rules.end(),
                  [&](const LocalConfigRule& r) { return isPlainFilePattern(r.match) && r.match == name; }),
              rules.end());
  // Placed last, the rule for this one file goes before the wildcard rules that also match it.
  rules.push_back({name, formatIdText(format), {}});
  return saveLocked(folder, *config);
}

Result<std::u16string> LocalConfigStore::setFolderDefault(std::u16string_view folder,
                                                          const std::optional<FormatReference>& format) {
  const std::u16string normalFolder = normalizeFolderPath(folder);
  std::lock_guard edit(editMutex_);
  auto config = loadForEdit(folderConfigPath(normalFolder));
  if (!config) return config.error();
  // No format gives an empty text, which makes the writer remove "format" from "defaults".
  config->defaultFormat = format ? formatIdText(*format) : std::u16string();
  return saveLocked(normalFolder, *config);
}

std::size_t LocalConfigStore::cachedCount() const {
  std::lock_guard lock(cacheMutex_);
  return cache_.size();
}

std::shared_ptr<LocalConfigStore> makeLocalConfigStore() {
  return std::make_shared<LocalConfigStore>();
}

}  // namespace qv
