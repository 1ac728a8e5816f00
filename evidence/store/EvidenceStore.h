#pragma once
// The evidence library: finished packages in packages/, each with its SHA-256 file, a catalogue journal
// that lists them, and the captures that ended without a package. Nothing leaves it unless the user
// deletes it. The catalogue is held locked for the store's life, so one process per data folder keeps
// evidence; opening repairs what an interrupted run left behind.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"
#include "evidence/package/EvidenceManifest.h"
#include "evidence/store/EvidenceCatalog.h"
#include "evidence/verify/EvidenceVerification.h"

namespace qv {

inline constexpr std::u16string_view kPartialSuffix = u".zip.partial";
inline constexpr std::u16string_view kInterruptedCaptureReason =
    u"The capture was interrupted (Varnek ended before it finished) - no package was saved";

struct EvidenceStoreConfig {
  std::u16string root;
  std::uint64_t maxStoreBytes = 0;
  std::uint64_t maxPackageBytes = 0;
  std::uint64_t maxFullFileBytes = 0;
  std::uint64_t minFreeBytes = 0;
  std::uint32_t warnPercent = 0;
  std::function<std::optional<std::uint64_t>(std::u16string_view folder)> freeSpace;
};

class EvidenceStore {
 public:
  using EntryMap = std::map<std::u16string, EvidenceEntry, std::less<>>;

  EvidenceStore(EvidenceStoreConfig config, std::function<void()> changed);
  EvidenceStore(const EvidenceStore&) = delete;
  EvidenceStore& operator=(const EvidenceStore&) = delete;

  Status open();
  bool isOpen() const;
  const EvidenceStoreConfig& config() const { return config_; }

  // ".work/<id>.zip.partial", created empty; an existing one fails.
  Result<std::u16string> createPartial(std::u16string_view id);
  // Moves the verified work file into packages/ (never over an existing package), writes its SHA-256
  // file and appends its catalogue line.
  Result<EvidenceEntry> commitPackage(std::u16string_view workFile, const EvidenceManifest& manifest,
                                      std::uint64_t archiveBytes, std::u16string_view archiveSha256);
  std::u16string packagePath(std::u16string_view id) const;

  std::optional<EvidenceEntry> find(std::u16string_view id) const;
  struct Listing {
    std::vector<EvidenceEntry> entries;  // newest first
    std::size_t total = 0;
  };
  Listing list(std::size_t skip, std::size_t limit) const;
  std::uint64_t storeBytes() const;
  std::uint64_t recoveredCount() const;

  // An empty incident id removes the link.
  Status linkIncident(std::u16string_view id, std::u16string incident);
  Status requestDeletion(std::u16string_view id, std::u16string who, std::int64_t when);
  Status clearDeletionRequest(std::u16string_view id);
  Status remove(std::u16string_view id);

  // Nothing when the catalogue has no such package; else the archive checked against the SHA-256 the
  // catalogue recorded when it was saved.
  std::optional<EvidenceVerification> verify(std::u16string_view id) const;

  std::vector<EvidenceFailureRecord> failures() const;  // newest first
  std::optional<EvidenceFailureRecord> findFailure(std::u16string_view id) const;
  void recordFailure(EvidenceFailureRecord record);
  void dismissFailure(std::u16string_view id);

 private:
  std::u16string catalogPath() const;
  std::u16string failuresPath() const;
  Result<UniqueHandle> openCatalog() const;
  // With the lock held.
  Status appendCatalogLine(const std::string& line);
  void compactCatalog();
  void compactWhenLong();
  void rewriteFailures();
  Status updateEntry(std::u16string_view id, const std::function<void(EvidenceEntry&)>& change);
  void notifyChanged() const;
  std::uint64_t recoverPackages(const std::vector<std::u16string>& present, EntryMap& entries,
                                std::vector<std::string>& recoveredLines) const;

  const EvidenceStoreConfig config_;
  const std::function<void()> changed_;
  mutable std::mutex lock_;
  UniqueHandle catalog_;
  EntryMap entries_;
  std::vector<EvidenceFailureRecord> failures_;
  std::uint64_t linesOnDisk_ = 0;
  std::uint64_t recovered_ = 0;
  bool open_ = false;
};

}  // namespace qv
