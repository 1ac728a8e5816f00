/*
 * Makes and checks package ids, builds member paths and supplies the fixed names for source kinds
 * and verdicts. Ids are drawn from one process-wide atomic, so concurrent callers in a process do
 * not get the same one.
 */
#include "evidence/package/EvidencePackageId.h"

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "core/base/Format.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

std::atomic<std::uint64_t> lastPackageValue{0};

}  // namespace

std::u16string newEvidencePackageId(std::int64_t createdTicks) {
  // A negative time is clamped to 0, since the unsigned cast would turn it into a huge id.
  const auto fromTime =
      static_cast<std::uint64_t>(std::max<std::int64_t>(createdTicks, 0) / kTicksPerMillisecond) << 12;
  std::uint64_t last = lastPackageValue.load();
  std::uint64_t next = 0;
  do {
    // Two calls in the same millisecond get T and T + 1. A failed exchange reloads `last`, so the
    // maximum must be taken again inside the loop.
    next = std::max(fromTime, last + 1);
  } while (!lastPackageValue.compare_exchange_weak(last, next));
  return format(u"ev-{:016x}", next);
}

bool isEvidencePackageId(std::u16string_view text) {
  if (text.size() != 19 || !text.starts_with(u"ev-")) return false;
  for (const char16_t c : text.substr(3)) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

std::string packageMemberPath(std::uint32_t sourceIndex, std::string_view fileName) {
  return fmt::format("sources/source-{:03}/{}", sourceIndex, fileName);
}

std::u16string_view manifestSourceKindName(ManifestSourceKind kind) {
  switch (kind) {
    case ManifestSourceKind::eventLog:
      return u"eventlog";
    case ManifestSourceKind::metrics:
      return u"metrics";
    case ManifestSourceKind::file:
      break;
  }
  return u"file";
}

std::u16string_view verificationVerdictName(std::uint8_t verdict) {
  switch (verdict) {
    case 0:
      return u"VALID";
    case 2:
      return u"INCOMPLETE";
    case 3:
      return u"UNSUPPORTED";
    default:
      return u"MODIFIED";
  }
}

}  // namespace qv
