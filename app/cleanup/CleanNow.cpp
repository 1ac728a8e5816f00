#include "app/cleanup/CleanNow.h"

#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/system/EvidenceCopies.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "ipc/handover/LinkedHandOverFiles.h"

namespace qv::app {
namespace {

constexpr std::int64_t kDayTicks = 864'000'000'000;

void add(TemporaryItemsOutcome& total, const TemporaryItemsOutcome& one) {
  total.removed += one.removed;
  total.bytes += one.bytes;
  total.kept += one.kept;
}

}  // namespace

std::int64_t evidenceCopyMinAge(std::uint8_t choice) {
  switch (choice) {
    case 0:
      return 0;
    case 1:
      return kDayTicks;
    case 2:
      return 7 * kDayTicks;
    default:
      return -1;
  }
}

TemporaryItemsOutcome cleanTemporaryItems(const CleanupPlaces& places, std::int64_t nowTicks) {
  TemporaryItemsOutcome total;
  if (!places.evidenceFolder.empty() && places.evidenceMinAgeTicks >= 0)
    add(total,
        removeEvidenceCopies(places.evidenceFolder, places.evidenceMinAgeTicks, places.pathsInUse, nowTicks));
  if (!places.dataFolder.empty())
    add(total, removeInterruptedSaves(places.dataFolder, nowTicks, places.interruptedSaveMinAgeTicks));
  if (!places.runtimeFolder.empty()) {
    LeftoverTotals linked;
    removeStaleLinkedRequests(places.runtimeFolder, nowTicks, linked);
    add(total, {linked.files, linked.bytes, linked.failures});
  }
  return total;
}

void runCleanNow(const CleanupPlaces& places, CleanupOutcome& outcome,
                 const std::function<void()>& tellWindow) {
  const std::u16string text = cleanNowText(cleanTemporaryItems(places, preciseNow()));
  appLog(LogCategory::Application, text);
  {
    std::lock_guard lock(outcome.lock);
    outcome.text = text;
  }
  tellWindow();
}

std::u16string cleanNowText(const TemporaryItemsOutcome& outcome) {
  if (outcome.removed == 0) return u"Clean Now: no temporary file to remove.";
  return format(u"Clean Now: removed {} temporary item{} ({}){}.", outcome.removed,
                outcome.removed == 1 ? u"" : u"s", formatByteSize(outcome.bytes),
                outcome.kept > 0 ? format(u"; {} in use kept", outcome.kept) : std::u16string());
}

}  // namespace qv::app
