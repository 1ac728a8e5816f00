/*
 * Judges a planned package in a fixed order: the limit for one package, the store's total, then
 * the free disk space. The first check that fails fills the refusal and returns, so byte counts
 * that later checks would have gathered stay at 0. A package or store limit of 0 means no limit.
 */
#include "evidence/capture/EvidenceQuota.h"

#include <sys/statvfs.h>

#include <optional>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "evidence/store/EvidenceStore.h"

namespace qv {

namespace {

std::optional<std::uint64_t> diskFreeBytes(const std::u16string& folder) {
  struct statvfs info {};
  if (::statvfs(toUtf8(folder).c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize; widening it
  // first makes the product 64-bit.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace

EvidenceQuotaAnswer checkQuota(const EvidenceStore& store, std::uint64_t size, bool fullFile) {
  const EvidenceStoreConfig& config = store.config();
  EvidenceQuotaAnswer answer;
  const std::uint64_t limit = fullFile ? config.maxFullFileBytes : config.maxPackageBytes;
  if (limit != 0 && limit < size) {
    answer.refusal = format(
        u"The package would be up to {}; the limit for one {} is {} (Settings > Alerts & "
        u"Incidents).",
        formatByteSize(size), fullFile ? u"full-file package" : u"package", formatByteSize(limit));
    return answer;
  }
  answer.heldBytes = store.storeBytes();
  // Exactly filling the store is allowed: 90 held and 10 more pass a limit of 100.
  if (config.maxStoreBytes != 0 && config.maxStoreBytes < answer.heldBytes + size) {
    answer.refusal = format(
        u"The Evidence Store holds {} of its {} limit; this package needs up to {} more. "
        u"Delete packages you no longer need or raise the limit (Settings > Alerts & "
        u"Incidents) - Varnek never deletes evidence to make room.",
        formatByteSize(answer.heldBytes), formatByteSize(config.maxStoreBytes), formatByteSize(size));
    return answer;
  }
  const std::optional<std::uint64_t> free =
      config.freeSpace ? config.freeSpace(config.root) : diskFreeBytes(config.root);
  if (!free) {
    answer.refusal = u"The free space of the Evidence Store's disk cannot be read.";
    return answer;
  }
  answer.freeBytes = *free;
  // The first test keeps the unsigned subtraction from wrapping. With 10 free, a size of 4 and a
  // minimum of 7, the 6 left over are too few.
  if (*free < size || *free - size < config.minFreeBytes) {
    answer.refusal = format(
        u"Only {} is free on the Evidence Store's disk; the package needs up to {} and "
        u"Varnek keeps at least {} free (Settings > Alerts & Incidents).",
        formatByteSize(*free), formatByteSize(size), formatByteSize(config.minFreeBytes));
    return answer;
  }
  answer.allowed = true;
  // Both sides are scaled instead of divided, so nothing is rounded: for a limit of 1000 and 80
  // percent, a total of 801 warns (80000 < 80100) and 800 does not.
  if (config.maxStoreBytes != 0 &&
      config.maxStoreBytes * config.warnPercent < (answer.heldBytes + size) * 100)
    answer.warning = format(u"The Evidence Store will hold {} of its {} limit.",
                            formatByteSize(answer.heldBytes + size), formatByteSize(config.maxStoreBytes));
  return answer;
}

}  // namespace qv
