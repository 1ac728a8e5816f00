/*
 * Makes incident ids out of a trigger time and one counter shared by the whole process, without a
 * lock, so concurrent calls still get different, rising values.
 */
#include "incidents/service/OccurrenceId.h"

#include <algorithm>
#include <atomic>

#include "core/base/Format.h"

namespace qv {
namespace {

std::atomic<std::uint64_t> lastOccurrenceValue{0};

}  // namespace

std::u16string newOccurrenceId(std::int64_t ticks) {
  const std::uint64_t fromTime = static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0) / 10'000) << 12;
  std::uint64_t last = lastOccurrenceValue.load();
  std::uint64_t value = 0;
  do {
    // Ticks 25'000 give 2 ms and 0x2000; a second call in that millisecond gives 0x2001. A failed
    // exchange reloads last, so value is computed anew.
    value = std::max(fromTime, last + 1);
  } while (!lastOccurrenceValue.compare_exchange_weak(last, value));
  return format(u"{:016x}", value);
}

}  // namespace qv
