// The sections about following the file: Monitoring, Alerts, Rotation, Dated Series and Engine.

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "documents/inspector/FileInspectorSections.h"
#include "documents/inspector/InspectorTexts.h"

namespace qv::inspector {

namespace {

// Stands in for a poll interval of zero or less, so the Refresh row names a usable duration.
constexpr std::int64_t kDefaultPollMs = 5000;
// Of the codes in `lastFileEvent`, just these two make rotationSection add a "Last rotation" row;
// monitoringSection reports an event whatever its code.
constexpr std::uint8_t kEventReplaced = 1;
constexpr std::uint8_t kEventTruncated = 2;

// The interval is tested for being positive before the cast to unsigned, since a negative one
// would turn into an enormous duration. An interval of 0 reads as a poll every 5000 ms.
std::u16string refreshText(const RefreshMode& mode) {
  switch (mode.kind) {
    case RefreshKind::Poll:
      return u"Poll every " + formatDurationMs(static_cast<std::uint64_t>(
                                  mode.intervalMs > 0 ? mode.intervalMs : kDefaultPollMs));
    case RefreshKind::Event:
      return u"Event";
    case RefreshKind::Auto:
      break;
  }
  return u"Auto";
}

// The cases go from the most to the least urgent and the first match wins: a lost connection that
// is being retried, then event mode without notifications, then the normal mix of notifications
// and checks.
std::u16string detectionText(const InspectorMonitorStatus& status, const RefreshMode& mode) {
  std::u16string interval = formatDurationMs(status.checkIntervalMs);
  // Both parts are needed: a file out of reach with checks off is not being retried, so it falls
  // through to the texts below.
  if (status.connection != InspectorMonitorConnection::Online && status.checksOn) {
    return u"Retrying every " + interval + u" (backing off)";
  }
  if (mode.kind == RefreshKind::Event && status.notificationsUnavailable) {
    std::u16string text = u"None - notifications unavailable, restoring";
    // The time of the next try is added only when known; the text reads whole without it.
    if (status.nextTryMs)
      text.append(u" (next try in ").append(formatDurationMs(*status.nextTryMs)).append(u")");
    return text;
  }
  std::u16string text;
  if (status.notifications) text = u"Notifications";
  // With notifications and checks on, the result is "Notifications + checks every" and the
  // interval; with checks alone it starts at "Checks every".
  if (status.checksOn) {
    text.append(status.notifications ? u" + checks every " : u"Checks every ").append(interval);
    if (mode.kind == RefreshKind::Auto && status.location == InspectorMonitorLocation::NetworkShare) {
      text.append(u" (adaptive)");
    }
  }
  // Neither notifications nor checks are on, so the row shows a dash instead of staying blank.
  return text.empty() ? std::u16string(u"-") : text;
}

std::u16string_view locationText(InspectorMonitorLocation location) {
  switch (location) {
    case InspectorMonitorLocation::LocalDisk:
      return u"Local disk";
    case InspectorMonitorLocation::NetworkShare:
      return u"Network share";
    case InspectorMonitorLocation::Unknown:
      break;
  }
  return u"Unknown";
}

// Adds what the monitor reports about reaching the file. Called by monitoringSection only when a
// monitor status exists.
void addMonitorRows(InspectorSection& section, const InspectorMonitorStatus& status, const RefreshMode& mode,
                    std::int64_t now) {
  section.add(u"Detection", detectionText(status, mode));
  section.add(u"Location", std::u16string(locationText(status.location)));
  // A connection row appears for any trouble, but a healthy connection is worth a row only on a
  // network share; a local file that is online gets none. One failed check reads "1 check could
  // not reach it", two read "2 checks".
  if (status.connection != InspectorMonitorConnection::Online) {
    bool offline = status.connection == InspectorMonitorConnection::Offline;
    section.add(u"Connection",
                qv::format(u"{} - {} check{} could not reach it", offline ? u"Offline" : u"Reconnecting",
                           formatThousands(status.failedChecks), status.failedChecks == 1 ? u"" : u"s"));
  } else if (status.location == InspectorMonitorLocation::NetworkShare) {
    section.add(u"Connection", u"Online");
  }
  // Zero means no such time is known; formatting it would show an age counted from the clock's
  // zero point.
  if (status.lastCheck != 0) section.add(u"Last check", formatAge(status.lastCheck, now));
  if (status.lastChange != 0) section.add(u"Last change seen", formatAge(status.lastChange, now));
}

// The volume is padded to eight hex digits and the id bytes follow in stored order, two digits
// each, so a leading zero is kept: volume 0x1A2B starts as "volume 00001A2B".
std::u16string fileIdentityText(const std::optional<InspectorFileIdentity>& identity) {
  if (!identity) return u"-";
  std::u16string text = qv::format(u"volume {:08X}, file ", identity->volume);
  for (std::uint8_t byte : identity->fileId) text.append(qv::format(u"{:02X}", byte));
  return text;
}

// Says where the pattern came from, the strongest reason first: a user's choice hides the count of
// fitting files, and without a count the name alone is given as the origin.
std::u16string patternDetail(const InspectorSeries& series) {
  if (series.patternChosen) return u"chosen";
  if (series.filesFitting > 0)
    return qv::format(u"{} files in the folder fit", formatThousands(series.filesFitting));
  return u"from the name";
}

// The three openings all read on into " every" and the poll interval, so polling can be added to
// any of them, notifications included.
std::u16string folderWatchText(const InspectorContext& context) {
  std::u16string text = context.folderOffline         ? u"Offline - checked again"
                        : context.folderNotifications ? u"File system notifications"
                                                      : u"Checked";
  if (context.folderPolled) text.append(u" every ").append(formatDurationMs(context.folderPollMs));
  return text;
}

// The row depends on the state. A named next file shows while it is being opened, a newer file
// that is not followed gets its own caption, and "Waiting" covers following as well as opening
// without a name yet. Other states add no row.
void addNextFileRow(InspectorSection& section, const InspectorSeries& series) {
  bool following = series.state == InspectorSeriesState::Following;
  bool opening = series.state == InspectorSeriesState::OpeningNext;
  if (opening && !series.nextFile.empty()) {
    section.add(u"Next file", series.nextCannotOpenYet
                                  ? qv::format(u"{} (cannot be opened yet - retrying)", series.nextFile)
                                  : series.nextFile);
  } else if (series.state == InspectorSeriesState::NewerFileExists && !series.nextFile.empty()) {
    section.add(u"Newer file", series.nextFile);
  } else if (following || opening) {
    section.add(u"Next file", u"Waiting");
  }
}

void addSeriesRows(InspectorSection& section, const InspectorSeries& series,
                   const InspectorContext& context) {
  // On and Off set for this series win over the general setting; only the automatic mode looks at
  // `followDatedNames`, and says so when that setting turns it off.
  std::u16string mode = series.mode == InspectorSeriesMode::On    ? u"On"
                        : series.mode == InspectorSeriesMode::Off ? u"Off"
                        : context.followDatedNames                ? u"Auto"
                                                                  : u"Auto (off in Settings)";
  section.add(u"Mode", std::move(mode), InspectorAction::DatedRotationSettings);
  std::u16string state = seriesStateText(series, context.followDatedNames);
  section.add(u"State", state);
  // A reason is given just for the states in which the series is not moving along; Following and
  // OpeningNext explain themselves.
  if (series.state != InspectorSeriesState::Following && series.state != InspectorSeriesState::OpeningNext) {
    section.add(u"Why", series.reason).wrap = true;
  }
  if (!series.pattern.empty()) {
    section.add(u"Pattern", series.pattern, InspectorAction::DatedRotationSettings).detail =
        patternDetail(series);
    // The day is a count of days, turned into a calendar date and padded, as in 2024-03-07. It is
    // shown only together with a pattern.
    if (series.currentDay) {
      CivilDate date = civilFromDays(*series.currentDay);
      section.add(u"Current", qv::format(u"{:04}-{:02}-{:02}", date.year, date.month, date.day));
    }
  }
  addNextFileRow(section, series);
  section.add(u"Rotation history",
              qv::format(u"{} previous files listed", formatThousands(context.previousFilesListed)),
              InspectorAction::DatedRotationSettings);
  // `lastSwitch` of zero means no switch has been recorded, and then `previousFile` is not read.
  if (series.lastSwitch != 0) {
    section.add(u"Last switch", formatAge(series.lastSwitch, context.now) + u" from " + series.previousFile);
  }
  if (context.hasFolderWatch) section.add(u"Folder", folderWatchText(context));
  if (!series.ignoredFile.empty()) {
    // The 2 days are fixed words of this text, not a value taken from the series.
    InspectorRow& row = section.add(u"Ignored", series.ignoredFile + u" - dated more than 2 days ahead");
    row.dim = true;
    row.wrap = true;
  }
  // The state text was copied into its row above, so it can be moved here as the last use.
  section.summary = std::move(state);
}

}  // namespace

// Shared with the product section's "Dated rotation" row, so both places name a state alike. Each
// state has its case; the empty result at the end is for a value outside the enum.
std::u16string seriesStateText(const InspectorSeries& series, bool followDatedNames) {
  switch (series.state) {
    case InspectorSeriesState::Checking:
      return u"Checking the folder...";
    case InspectorSeriesState::NoDateInName:
      return u"No date in the name";
    case InspectorSeriesState::Off:
      // "Off (Settings)" appears only when the series itself is not set to Off and the general
      // setting is what stops it.
      return series.mode == InspectorSeriesMode::Off || followDatedNames ? u"Off" : u"Off (Settings)";
    case InspectorSeriesState::Ambiguous:
      return u"Not followed - the name is ambiguous";
    case InspectorSeriesState::Following:
      return u"Following";
    case InspectorSeriesState::NewerFileExists:
      return u"Not followed - a newer file exists";
    case InspectorSeriesState::OpeningNext:
      return u"Opening the next file";
    case InspectorSeriesState::FolderUnreachable:
      return u"Folder unreachable - waiting";
  }
  return {};
}

// Joins the document's refresh mode with the live monitor status from the context. Without a
// monitor the detection, location and connection rows are left out, and the rest still stands.
InspectorSection monitoringSection(const InspectorDocument& document, const InspectorContext& context) {
  InspectorSection section;
  section.id = InspectorSectionId::Monitoring;
  section.title = u"Monitoring";
  section.add(u"Status", context.monitoringPaused ? u"Paused (all monitoring)" : u"Active");
  section.add(u"Refresh", refreshText(document.refreshMode), InspectorAction::RefreshMode);
  if (context.monitor) addMonitorRows(section, *context.monitor, document.refreshMode, context.now);
  section.add(u"Background", context.background ? u"Yes - also without a tab" : u"No - while the tab is open",
              InspectorAction::BackgroundMonitoring);
  if (document.lastFileEvent) {
    section.add(u"Last event", std::u16string(fileEventText(document.lastFileEvent->code)) + u", " +
                                   formatAge(document.lastFileEvent->time, context.now));
  }
  // The button names the opposite of the present state, while its action stays the same for both.
  section.actions.push_back({context.background ? u"Stop background monitoring" : u"Monitor in background",
                             InspectorAction::BackgroundMonitoring});
  // The first match wins, so a general pause hides an offline file, and offline hides whether
  // monitoring runs in the background.
  section.summary = context.monitoringPaused                            ? u"paused"
                    : document.fileState == InspectorFileState::Offline ? u"offline"
                    : context.background                                ? u"background"
                                                                        : u"while open";
  return section;
}

InspectorSection alertsSection(const InspectorContext& context) {
  InspectorSection section;
  section.id = InspectorSectionId::Alerts;
  section.title = u"Alerts";
  // Unread and last alert are shown only beside at least one rule; with no rules the section is a
  // note and the button for adding one.
  if (context.alertRules.empty()) {
    section.addNote(u"No alert rules for this file.");
    section.summary = u"none";
  } else {
    for (const auto& rule : context.alertRules) {
      section.add(rule.name, rule.enabled ? u"enabled" : u"disabled").dim = !rule.enabled;
    }
    section.add(u"Unread", formatThousands(context.unreadAlerts));
    if (context.lastAlert) {
      section.add(u"Last alert", formatAge(context.lastAlert->time, context.now));
      section.add(u"Last rule", context.lastAlert->ruleName);
    }
    // Unread alerts take the summary over from the number of rules, which counts disabled rules
    // too.
    section.summary = context.unreadAlerts > 0
                          ? qv::format(u"{} unread", formatThousands(context.unreadAlerts))
                          : qv::format(u"{} rules", formatThousands(context.alertRules.size()));
  }
  section.actions.push_back({u"Add Alert...", InspectorAction::AddAlert});
  return section;
}

InspectorSection rotationSection(const InspectorDocument& document, const InspectorContext& context) {
  InspectorSection section;
  section.id = InspectorSectionId::Rotation;
  section.title = u"Rotation";
  section.add(u"Policy",
              document.followOriginal ? u"Follow original file (tail -f)" : u"Follow pathname (tail -F)",
              InspectorAction::RotationPolicy);
  section.add(u"File identity", fileIdentityText(document.identity));
  section.add(u"Generation", formatThousands(document.rotationGeneration));
  const auto& event = document.lastFileEvent;
  // Only the latest file event is kept in the document, so this row goes away once an event of
  // another kind takes its place.
  if (event && (event->code == kEventReplaced || event->code == kEventTruncated)) {
    section.add(u"Last rotation", formatAge(event->time, context.now));
  }
  section.summary = document.followOriginal ? u"follow file" : u"follow name";
  return section;
}

// Returns nothing when the context has no series, and the caller then leaves the section out.
std::optional<InspectorSection> datedSeriesSection(const InspectorContext& context) {
  if (!context.series) return std::nullopt;
  const InspectorSeries& series = *context.series;
  InspectorSection section;
  section.id = InspectorSectionId::DatedSeries;
  section.title = u"Dated Series";
  // A previous file gets a short section that points to the current one and returns early: the
  // mode, state and next-file rows describe the series as followed, not this older file.
  if (context.isPreviousFile) {
    section.add(u"This file", u"A previous file of the series - Go to Current Generation returns");
    section.add(u"Current file", std::u16string(fileNameOfPath(series.currentPath)));
    if (!series.pattern.empty()) section.add(u"Pattern", series.pattern);
    section.summary = u"previous file";
    return section;
  }
  addSeriesRows(section, series, context);
  return section;
}

InspectorSection engineSection(const InspectorDocument& document) {
  InspectorSection section;
  section.id = InspectorSectionId::Engine;
  section.title = u"Engine";
  section.add(u"Document memory", formatByteSize(document.documentMemory));
  section.add(u"Line index memory", formatByteSize(document.lineIndexMemory));
  // Shown as size times count, not as a product: 64 blocks of 1 MB keep both numbers visible.
  section.add(u"Block cache", qv::format(u"{} x {}", formatByteSize(document.blockSize),
                                         formatThousands(document.blockCount)));
  // Without a line index the head's size and limit have no meaning, so a reason stands in their
  // place; the tail row below is added either way.
  section.add(u"Index head", document.hasLineIndex
                                 ? qv::format(u"{} of {}", formatByteSize(document.indexHeadBytes),
                                              formatByteSize(document.indexHeadLimit))
                                 : std::u16string(u"disabled (file above the automatic limit)"));
  section.add(u"Index tail", formatByteSize(document.indexTailBytes));
  section.add(u"Opened", formatLocalTime(document.opened, true, false));
  section.summary = formatByteSize(document.documentMemory);
  return section;
}

}  // namespace qv::inspector
