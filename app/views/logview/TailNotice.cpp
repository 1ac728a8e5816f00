/*
 * Chooses the notice texts from states and times passed in, keeping nothing between calls.
 */
#include "app/views/logview/TailNotice.h"

namespace qv::app {
namespace {

constexpr std::int64_t kEventNoticeTicks = 50'000'000;  // 5 s

}  // namespace

// The availability is looked at first, so a file that is away hides a recent event however new it
// is. Only a live file gets as far as the event and its age.
std::u16string noticeText(LiveStatus availability, LiveEvent lastEvent, std::int64_t lastEventTime,
                          std::int64_t now) {
  switch (availability) {
    case LiveStatus::Missing:
      return u"File not found \u2014 waiting for it to appear";
    case LiveStatus::Unreadable:
      return u"File not accessible \u2014 retrying";
    case LiveStatus::Offline:
      return u"Network source unavailable \u2014 checking again; the data shown stays";
    case LiveStatus::Live:
      break;
  }
  // An event exactly 5 s old is already silent; one stamped later than `now` gives a negative age
  // and still shows.
  if (now - lastEventTime >= kEventNoticeTicks) return {};
  switch (lastEvent) {
    case LiveEvent::Replaced:
      return u"File was replaced (rotation) \u2014 following the new file";
    case LiveEvent::Truncated:
      return u"File was truncated \u2014 showing the new content";
    case LiveEvent::Restored:
      return u"File is back";
    case LiveEvent::AccessRecovered:
      return u"File is accessible again";
    case LiveEvent::NetworkBack:
      return u"Network source is back";
    default:
      return {};
  }
}

std::u16string readStoppedText(ArchiveFailure stop) {
  if (stop == ArchiveFailure::None) return {};
  return u"Not read to its end: " + archiveErrorText(stop);
}

}  // namespace qv::app
