/*
 * Converts tick times between UTC and a zone named by a Windows id, and lists such ids, from ICU's
 * zone data. Each conversion goes through zoneInformation, which checks the id, asks the host for
 * "local" and serves other ids from a process-wide cache behind a mutex. ICU is given whole
 * milliseconds and returns an offset, which is applied to the original ticks, so the part below a
 * millisecond survives. The listing asks ICU directly and does not use the cache.
 */
#include "os/timezones/WindowsTimeZoneRules.h"

#include <unicode/basictz.h>
#include <unicode/strenum.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/base/Format.h"
#include "core/time/TimeUnits.h"
#include "core/time/TimeValue.h"

namespace qv::os {

namespace {

constexpr std::u16string_view kLocalZone = u"local";
constexpr std::size_t kLongestZoneId = 127;
constexpr std::size_t kMostCachedZones = 255;

using ZoneHandle = std::shared_ptr<const icu::BasicTimeZone>;

// Failed loads are cached too (as null), so an unknown id is looked up once.
struct ZoneCache {
  std::mutex mutex;
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::u16string, ZoneHandle, std::less<>> zones;
};

ZoneCache& zoneCache() {
  static ZoneCache cache;
  return cache;
}

icu::UnicodeString toUnicode(std::u16string_view text) {
  return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
}

std::u16string fromUnicode(const icu::UnicodeString& text) {
  // The buffer need not end in a null, so the length is passed along.
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// Takes ownership of the zone. The conversions need BasicTimeZone for its choice of offset at
// clock changes; a zone of another type is deleted here and null returned, as for a null argument.
ZoneHandle asBasic(icu::TimeZone* zone) {
  std::unique_ptr<icu::TimeZone> owned(zone);
  auto* basic = dynamic_cast<icu::BasicTimeZone*>(owned.get());
  if (basic == nullptr) return nullptr;
  // Released only after the cast has succeeded, so the zone has one owner at each point.
  owned.release();
  return ZoneHandle(basic);
}

// The IANA zone that the zone data names for a Windows id (its world-wide default), or nothing.
ZoneHandle load(std::u16string_view zoneId) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString ianaId;
  icu::TimeZone::getIDForWindowsID(toUnicode(zoneId), nullptr, ianaId, status);
  // ICU can report an unknown Windows id by an empty result without a failure status, so both are
  // tested.
  if (U_FAILURE(status) || ianaId.isEmpty()) return nullptr;
  return asBasic(icu::TimeZone::createTimeZone(ianaId));
}

bool isValidZoneId(std::u16string_view zoneId) {
  return !zoneId.empty() && zoneId.size() <= kLongestZoneId &&
         zoneId.find(u'\\') == std::u16string_view::npos;
}

Result<ZoneHandle> zoneInformation(std::u16string_view zoneId) {
  // Refused ids never reach the cache, so they take up no entry.
  if (!isValidZoneId(zoneId))
    return makeError(ErrorKind::InvalidArgument, "WindowsTimeZoneRules: invalid zone id");
  if (zoneId == kLocalZone) {
    ZoneHandle host = asBasic(icu::TimeZone::detectHostTimeZone());  // fresh: the user may change it
    if (!host) return makeError(ErrorKind::NotFound, "WindowsTimeZoneRules: no local time zone");
    return host;
  }
  ZoneCache& cache = zoneCache();
  // Held during the load as well, so two threads asking for the same new id load it once; the
  // others wait.
  std::lock_guard lock(cache.mutex);
  auto found = cache.zones.find(zoneId);
  if (found == cache.zones.end()) {
    // At 256 entries the whole map is dropped. Zones still in use elsewhere live on, because
    // callers hold shared handles.
    if (cache.zones.size() > kMostCachedZones) cache.zones.clear();
    found = cache.zones.emplace(std::u16string(zoneId), load(zoneId)).first;
  }
  if (!found->second) return makeError(ErrorKind::NotFound, "WindowsTimeZoneRules: unknown time zone");
  return found->second;
}

// Milliseconds since 1970 of ticks, floored, so that the part below a millisecond can be added back.
double epochMilliseconds(std::int64_t ticks) {
  const std::int64_t sinceEpoch = ticks - kTicksTo1970;
  std::int64_t ms = sinceEpoch / kTicksPerMillisecond;
  // Division rounds towards zero: half a millisecond before 1970 gives 0, and the negative
  // remainder lowers it to -1. Without this step, times before 1970 would be rounded up.
  if (sinceEpoch % kTicksPerMillisecond < 0) --ms;
  return static_cast<double>(ms);
}

std::u16string offsetText(std::int32_t offsetMs) {
  // The sign is left out here and written separately: -12600000 ms is 210 minutes and gives
  // "(UTC-03:30)".
  const int minutes =
      static_cast<int>(std::lround(std::abs(offsetMs) / static_cast<double>(kMillisPerMinute)));
  return format(u"(UTC{}{:02}:{:02})", offsetMs < 0 ? u'-' : u'+', minutes / 60, minutes % 60);
}

}  // namespace

Result<std::int64_t> WindowsTimeZoneRules::utcToZoneTime(std::u16string_view zoneId, std::int64_t utcTicks) {
  auto zone = zoneInformation(zoneId);
  if (!zone) return zone.error();
  if (utcTicks <= 0)
    return makeError(ErrorKind::InvalidArgument, "WindowsTimeZoneRules: time not after 1601");
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0;
  std::int32_t dst = 0;
  (*zone)->getOffset(epochMilliseconds(utcTicks), false, raw, dst, status);
  if (U_FAILURE(status)) return makeError(ErrorKind::Internal, "WindowsTimeZoneRules: offset");
  // The raw offset and the daylight saving add up: at UTC+1 in summer both are 3600000 ms, so the
  // wall time is two hours ahead.
  return utcTicks + (static_cast<std::int64_t>(raw) + dst) * kTicksPerMillisecond;
}

Result<std::int64_t> WindowsTimeZoneRules::zoneTimeToUtc(std::u16string_view zoneId, std::int64_t wallTicks) {
  auto zone = zoneInformation(zoneId);
  if (!zone) return zone.error();
  if (wallTicks <= 0)
    return makeError(ErrorKind::InvalidArgument, "WindowsTimeZoneRules: time not after 1601");
  // A wall time may not exist or may occur twice at a clock change; the two FORMER options take
  // the offset from before the change. Where 02:00 jumps to 03:00 from UTC+1, 02:30 becomes 01:30
  // UTC, which converts back to 03:30. A repeated 02:30 means its first pass.
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0;
  std::int32_t dst = 0;
  (*zone)->getOffsetFromLocal(epochMilliseconds(wallTicks), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw,
                              dst, status);
  if (U_FAILURE(status)) return makeError(ErrorKind::Internal, "WindowsTimeZoneRules: offset from local");
  const std::int64_t utc = wallTicks - (static_cast<std::int64_t>(raw) + dst) * kTicksPerMillisecond;
  // Tested again because subtracting an eastern offset can push an early wall time to zero or
  // below.
  if (utc <= 0) return makeError(ErrorKind::InvalidArgument, "WindowsTimeZoneRules: time not after 1601");
  return utc;
}

std::optional<std::int64_t> WindowsTimeZoneRules::toZoneTime(std::u16string_view zoneId,
                                                             std::int64_t utcTicks) const {
  auto wall = utcToZoneTime(zoneId, utcTicks);
  // The reason is dropped: an unknown zone and a time out of range look the same to the caller.
  if (!wall) return std::nullopt;
  return *wall;
}

std::vector<TimeZoneListEntry> listTimeZones() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> ianaIds(
      icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL, nullptr, nullptr, status));
  if (U_FAILURE(status) || !ianaIds) return {};

  // Many IANA zones share one Windows id; the set keeps each id once.
  std::set<std::u16string> windowsIds;
  while (const icu::UnicodeString* ianaId = ianaIds->snext(status)) {
    if (U_FAILURE(status)) break;
    // A status of its own for each zone: ICU calls do nothing once handed a failure, so one bad
    // mapping would otherwise stop the rest.
    UErrorCode mapStatus = U_ZERO_ERROR;
    icu::UnicodeString windowsId;
    icu::TimeZone::getWindowsID(*ianaId, windowsId, mapStatus);
    if (U_SUCCESS(mapStatus) && !windowsId.isEmpty()) windowsIds.insert(fromUnicode(windowsId));
  }

  struct Listed {
    std::int32_t rawOffset;
    TimeZoneListEntry entry;
  };
  std::vector<Listed> listed;
  for (const auto& id : windowsIds) {
    UErrorCode mapStatus = U_ZERO_ERROR;
    icu::UnicodeString ianaId;
    // Mapping back gives the id's default zone for the label, whichever IANA zone brought the id
    // into the set.
    icu::TimeZone::getIDForWindowsID(toUnicode(id), nullptr, ianaId, mapStatus);
    if (U_FAILURE(mapStatus) || ianaId.isEmpty()) continue;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(ianaId));
    // The raw offset leaves out daylight saving, so labels and order do not change with the
    // season.
    const std::int32_t raw = zone->getRawOffset();
    listed.push_back({raw, {id, offsetText(raw) + u" " + fromUnicode(ianaId)}});
  }
  // Sorted by the number, from west to east; as text, '+' would come before '-' and "-03:00"
  // before "-05:00". The id settles equal offsets.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    return a.rawOffset != b.rawOffset ? a.rawOffset < b.rawOffset : a.entry.id < b.entry.id;
  });
  std::vector<TimeZoneListEntry> entries;
  entries.reserve(listed.size());
  for (auto& item : listed) entries.push_back(std::move(item.entry));
  return entries;
}

}  // namespace qv::os
