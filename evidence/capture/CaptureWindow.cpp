/*
 * Builds capture windows in UTC and local time and places record times in them. Both factories
 * fill all four bounds, so place() can compare a record in its own clock without converting it.
 * Times of other kinds cannot be compared with either pair.
 */
#include "evidence/capture/CaptureWindow.h"

#include "core/time/LocalTime.h"

namespace qv {

namespace {

// Falls back to the unconverted ticks, so the bound is set even when conversion fails.
std::optional<std::int64_t> toLocal(std::int64_t utcTicks) {
  return fileTimeToLocal(utcTicks).value_or(utcTicks);
}

// The offset of the zone at the local time itself is close enough: only the hour around a change of
// the clocks can be off, and the exact form of the window is never converted.
std::optional<std::int64_t> toUtc(std::int64_t localTicks) {
  const std::optional<std::int64_t> shifted = fileTimeToLocal(localTicks);
  if (!shifted) return localTicks;
  // For a zone two hours ahead, 12:00 local shifts to 14:00; the difference of two hours is taken
  // off, giving 10:00 UTC.
  return localTicks - (*shifted - localTicks);
}

// A missing bound is open on its side; `from` itself is inside, `to` is not.
WindowPlace placeIn(std::int64_t ticks, const std::optional<std::int64_t>& from,
                    const std::optional<std::int64_t>& to) {
  if (from && ticks < *from) return WindowPlace::before;
  if (!to || ticks < *to) return WindowPlace::inside;
  return WindowPlace::after;
}

}  // namespace

CaptureWindow CaptureWindow::utc(std::int64_t from, std::int64_t to) {
  CaptureWindow window;
  window.utcFrom = from;
  window.utcTo = to;
  window.localFrom = toLocal(from);
  window.localTo = toLocal(to);
  return window;
}

std::optional<CaptureWindow> CaptureWindow::around(const RecordTime& time, std::int64_t beforeTicks,
                                                   std::int64_t afterTicks) {
  const std::int64_t from = time.ticks - beforeTicks;
  // The extra tick makes up for the exclusive end: with both margins 0 the record itself is still
  // inside.
  const std::int64_t to = time.ticks + afterTicks + 1;
  if (time.kind == TimeKind::instant) return utc(from, to);
  if (time.kind != TimeKind::local) return std::nullopt;
  CaptureWindow window;
  window.localFrom = from;
  window.localTo = to;
  window.utcFrom = toUtc(from);
  window.utcTo = toUtc(to);
  return window;
}

WindowPlace CaptureWindow::place(const RecordTime& time) const {
  if (time.kind == TimeKind::instant) return placeIn(time.ticks, utcFrom, utcTo);
  if (time.kind == TimeKind::local) return placeIn(time.ticks, localFrom, localTo);
  // Without bounds nothing can be excluded, so even a record without a usable time is inside.
  return bounded() ? WindowPlace::noTime : WindowPlace::inside;
}

std::optional<std::int64_t> recordTimeUtc(const RecordTime& time) {
  if (time.kind == TimeKind::instant) return time.ticks;
  if (time.kind == TimeKind::local) return toUtc(time.ticks);
  return std::nullopt;
}

}  // namespace qv
