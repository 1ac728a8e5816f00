/*
 * Turns the state of a document session into the plain structures that the status strip and the
 * Inspector show. inspectorDocumentOf builds the Inspector's record and calls inspectorFormatOf
 * and inspectorTimeRangeOf for two of its parts, while readFileTabFacts fills the strip's fields
 * from the same session queries. Both work out index progress with the same arithmetic, so a
 * change in one belongs in the other. Several enumerations cross over by numeric cast and depend
 * on matching values. Nothing is remembered between calls except the cache in fileTypeName.
 */
#include "app/tabfacts/FileTabFacts.h"

#include <QMimeDatabase>

#include <algorithm>
#include <map>

#include "app/views/state/RateText.h"
#include "app/views/state/TabView.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "documents/session/DocumentSession.h"
#include "formats/detection/ContentDetection.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/FormatChoice.h"
#include "series/history/SeriesFolderScan.h"
#include "sources/file/PathHelpers.h"
#include "sources/text/TextEncoding.h"
#include "sources/watch/TailMonitor.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

constexpr std::size_t kDisplayNameKeep = 23;
constexpr std::size_t kDisplayNameMax = 24;

// Local and UTC times are kept as separate ranges. A range stays unset when its count is zero,
// because the minimum and maximum then describe no record.
TimeSpanRanges rangesOf(const TimeSummary& summary) {
  TimeSpanRanges ranges;
  if (summary.range.countLocal != 0) ranges.local = TickRange{summary.range.minLocal, summary.range.maxLocal};
  if (summary.range.countUtc != 0) ranges.instant = TickRange{summary.range.minUtc, summary.range.maxUtc};
  return ranges;
}

// A session without a format counts as plain text too, so format() is tested before it is
// dereferenced.
bool isPlainText(const DocumentSession& session) {
  return !session.format() || session.format()->kind == kFormatText;
}

std::u16string formatNameOf(const FormatReference& format, const ICustomProfiles* profiles) {
  return formatReferenceName(format, profiles);
}

}  // namespace

std::u16string formatDisplayName(const DocumentSession& session, const ICustomProfiles* profiles) {
  const FormatReference& format = session.formatReference();
  std::u16string name = formatNameOf(format, profiles);
  // Built-in names are never cut. The limit counts UTF-16 units: a custom name of 25 units becomes
  // 23 plus the ellipsis, 24 in all, while one of exactly 24 stays whole.
  if (format.kind == kFormatCustom && name.size() > kDisplayNameMax) {
    name.resize(kDisplayNameKeep);
    name += u"\u2026";
  }
  return name;
}

void readFileTabFacts(FileTabStatus& status, DocumentSession& session, const ICustomProfiles* profiles) {
  status.fileSize = session.size();
  status.dataStart = session.scanner().dataStart();
  status.encodingName = encodingDisplayName(session.encoding());
  // Encoding option 0 means that no encoding was chosen for the session.
  status.encodingChosen = session.options().encoding != 0;
  status.lineEndings = session.lineEndings();

  const FormatReference& format = session.formatReference();
  status.customFormat = format.kind == kFormatCustom;
  status.formatShortName = std::u16string(builtinFormatInfo(format.kind).shortName);
  status.formatDisplayName = formatNameOf(format, profiles);
  status.formatChosen = session.viewAsChoice().has_value();

  const LineIndexState index = session.lineIndexState();
  status.fullIndexEnabled = index.headWanted;
  // The index grows from two places, a head and a tail; it is complete when the head is done and
  // the tail has been scanned up to the end of the data.
  status.indexComplete = index.headComplete && index.tailScannedTo >= index.dataEnd;
  // The inner min keeps the unsigned subtraction from wrapping when the tail scan has not reached
  // its start: with tailStart 900 and tailScannedTo 400 the result is 400 - 400 = 0.
  const std::uint64_t tail = index.tailScannedTo - std::min(index.tailStart, index.tailScannedTo);
  // Head and tail together may count more than the file holds, so the sum is capped: head 700 and
  // tail 400 with dataEnd 1000 give 1000, not 1100.
  status.indexedBytes = std::min(index.headScannedTo + tail, index.dataEnd);
  status.bytesToIndex = index.dataEnd;

  const TimeSpan span = session.timeSpan(true);
  status.timeIndexState = static_cast<int>(span.state);
  // The session reports progress as a fraction, and the strip takes percent: 0.25 becomes 25. The
  // Inspector's range keeps the fraction.
  status.timeProgressPercent = span.progress * 100.0;
  status.timeBytesRead = span.summary.coveredEnd;
  status.timeRange = formatTimeRange(rangesOf(span.summary));
}

// Two formats are compared here: detected.format, which the resolution settled on, and
// detection.kind, which the content suggested. They may differ, and several flags below tell the
// Inspector how.
InspectorFormat inspectorFormatOf(const DocumentSession& session, const ICustomProfiles* profiles) {
  const DetectedFormat& detected = session.detected();
  const ContentDetection& detection = detected.detection;
  const BuiltinFormat& info = builtinFormatInfo(detected.format.kind);
  InspectorFormat format;
  format.displayName = formatNameOf(detected.format, profiles);
  format.isCustom = detected.format.kind == kFormatCustom;
  // A custom profile has no short name of its own, so its display name serves; displayName must
  // therefore be set first.
  format.shortName = format.isCustom ? format.displayName : std::u16string(info.shortName);
  if (format.isCustom) format.customProfileName = format.displayName;
  format.partialSupport = !format.isCustom && info.status == FormatStatus::Partial;
  format.isIis = detected.format.kind == kFormatIis;
  // The session's own choice wins over what the resolution recorded before it.
  format.source = session.viewAsChoice() ? InspectorFormatSource::ViewAs
                                         : static_cast<InspectorFormatSource>(detected.source);
  // Confidence text is left empty for level 0 and when detection ended at plain text, which
  // detectorFellBack reports below.
  const int level = confidenceLevel(detection.score);
  if (level > 0 && detection.kind != kFormatText)
    format.confidenceText = std::u16string(confidenceText(level));
  format.usesDetectedFormat = !format.isCustom && detected.format.kind == detection.kind;
  format.detectorFellBack = detection.kind == kFormatText;
  format.detectedName = std::u16string(builtinFormatInfo(detection.kind).name);
  format.suggestsChange = detected.suggestsChange();
  format.highConfidence = detected.isHighConfidence();
  format.detectedNamesResolutionFormat = detected.format.kind == detection.kind;
  format.configurationPath = detected.configPath;
  format.rulePattern = detected.rulePattern;
  format.configurationChangedUnderViewAs = session.viewAsOverridesConfiguration();
  for (const ResolutionProblem& problem : detected.problems) {
    // Problems that neither affect this file nor carry the severity kResolutionIgnored are
    // dropped; the rest become warnings.
    if (!problem.affectsFile && problem.severity != kResolutionIgnored) continue;
    format.warnings.push_back({problem.affectsFile, problem.configPath, problem.message});
  }
  const std::optional<DetectionCandidate> winner = detection.winningCandidate();
  if (winner) format.evidence = winner->reasons;
  for (std::size_t i = 0; i < detection.candidates.size(); ++i) {
    const DetectionCandidate& candidate = detection.candidates[i];
    InspectorCandidate shown;
    shown.formatName = std::u16string(builtinFormatInfo(candidate.kind).name);
    shown.rejected = candidate.rejected;
    // The mark goes to index 0, and just when there is a winning candidate, so this relies on the
    // detection listing its winner first.
    shown.winner = winner && i == 0;
    shown.namesDetectedFormat = candidate.kind == detection.kind;
    shown.score = candidate.score;
    shown.reasons = candidate.reasons;
    format.candidates.push_back(std::move(shown));
    // The columns come from the IIS candidate's detection result, and are taken when the resolved
    // format is IIS as well, even if that candidate did not win.
    if (format.isIis && candidate.kind == kFormatIis) format.w3cColumns = candidate.columns;
  }
  return format;
}

InspectorTimeRange inspectorTimeRangeOf(DocumentSession& session) {
  const TimeSpan span = session.timeSpan(true);
  InspectorTimeRange range;
  // The state is carried over by number, so InspectorTimeState must keep the same values as the
  // session's time state.
  range.state = static_cast<InspectorTimeState>(span.state);
  range.plainText = isPlainText(session);
  range.automaticLimit = session.options().timeIndexLimit;
  range.progress = span.progress;
  range.bytesRead = span.summary.coveredEnd;
  range.span = rangesOf(span.summary);
  // Records with a UTC time and those with a local time are counted apart, and their sum is the
  // number with any time: 30 UTC and 12 local give 42.
  range.recordsWithTime = span.summary.range.countUtc + span.summary.range.countLocal;
  range.recordsWithoutTime = span.summary.range.countOther;
  return range;
}

InspectorDocument inspectorDocumentOf(DocumentSession& session, const TabView& view, std::uint32_t tabWidth,
                                      const ICustomProfiles* profiles) {
  InspectorDocument document;
  document.fileName = session.fileName();
  document.path = session.path();
  document.folder = parentPath(session.path());
  document.paused = view.paused;
  // Counted from the pause position, which has a meaning just while the view is paused; otherwise
  // the field keeps its default.
  if (view.paused) document.newLinesSincePause = session.linesAfter(view.pausedAt);
  document.fileState = static_cast<InspectorFileState>(session.liveStatus());
  document.size = session.size();
  document.firstOffset = session.scanner().dataStart();
  const FileTimes times = session.fileTimes();
  document.created = times.creation;
  document.modified = times.lastWrite;
  document.encodingName = encodingDisplayName(session.encoding());
  document.encodingChosen = session.options().encoding != 0;
  document.format = inspectorFormatOf(session, profiles);
  document.lineEndings = session.lineEndings();
  const LineIndexState index = session.lineIndexState();
  document.hasLineIndex = index.headWanted;
  // Unlike the strip's indexComplete, this also requires that a full index is wanted, so a session
  // without one is not reported as complete.
  document.lineIndexComplete = index.headWanted && index.headComplete && index.tailScannedTo >= index.dataEnd;
  const std::uint64_t tail = index.tailScannedTo - std::min(index.tailStart, index.tailScannedTo);
  document.indexedBytes = std::min(index.headScannedTo + tail, index.dataEnd);
  document.indexedRange = index.dataEnd;
  // The field stays at its default when the session cannot tell the line number at the end of the
  // data.
  if (const auto last = session.lineNumberAt(index.dataEnd)) document.lineNumberAtEnd = *last;
  document.lineIndexMemory = index.memoryBytes;
  document.indexHeadBytes = index.headScannedTo;
  document.indexHeadLimit = session.options().fullIndexLimit;
  // This is the tail's own share, without the cap applied to indexedBytes, so head and tail shown
  // side by side may add up to more than the total.
  document.indexTailBytes = tail;
  document.documentMemory = session.memoryUse();
  document.blockSize = session.options().blockSize;
  document.blockCount = session.options().blockCount;
  document.growthSinceOpen = session.follow().appendedBytes();
  // Zero stands for no growth seen yet, and must not be shown as a time.
  if (session.lastGrowthAt() != 0) document.lastAppend = session.lastGrowthAt();
  const RateReading& growth = session.rateMeter().last();
  // An invalid reading leaves both rate fields unset, so a missing measurement is not shown as a
  // rate of zero.
  if (growth.valid) {
    document.growthBytesPerSecond = growth.firstPerSecond;
    document.lineRateText = rateText(growth.secondPerSecond, false);
  }
  document.opened = session.openedAt();
  document.tabWidth = tabWidth;
  document.followOriginal = session.follow().rotationFollowMode() == DocumentFollower::kFollowOriginalFile;
  const FileIdentity& identity = session.identity();
  // An identity equal to a default-constructed one means none is known, and the Inspector then
  // gets no identity at all.
  if (identity != FileIdentity{}) {
    InspectorFileIdentity shown;
    shown.volume = identity.volumeSerial;
    // The length comes from the destination, so the source's fileId must hold at least as many
    // elements.
    std::copy_n(identity.fileId.begin(), shown.fileId.size(), shown.fileId.begin());
    document.identity = shown;
  }
  document.rotationGeneration = session.generation();
  if (session.lastEvent() != LiveEvent::None)
    document.lastFileEvent =
        InspectorFileEvent{static_cast<std::uint8_t>(session.lastEvent()), session.lastEventTime()};
  document.timeRange = inspectorTimeRangeOf(session);
  document.showFieldSeparators = session.format() && formatHasDisplayText(session.format()->kind);
  return document;
}

InspectorMonitorStatus inspectorMonitorOf(const TailWatchStatus& watch, bool offline) {
  InspectorMonitorStatus status;
  status.notifications = watch.notificationsExpected && !watch.folderWatchFailed;
  status.checksOn = watch.polled || watch.availabilityIntervalMs.has_value();
  // The polling interval comes first, and the availability interval steps in when there is no
  // polling or its interval is not positive: polled with 0 and availability 5000 gives 5000. If
  // neither is positive, the field keeps its default.
  if (watch.polled && watch.pollIntervalMs > 0) {
    status.checkIntervalMs = static_cast<std::uint64_t>(watch.pollIntervalMs);
  } else if (watch.availabilityIntervalMs && *watch.availabilityIntervalMs > 0) {
    status.checkIntervalMs = static_cast<std::uint64_t>(*watch.availabilityIntervalMs);
  }
  status.location = static_cast<InspectorMonitorLocation>(watch.location);
  // An offline file counts as reconnecting while an availability interval is set, since it is
  // still being looked for. When not offline, the connection keeps its default.
  if (offline)
    status.connection = watch.availabilityIntervalMs ? InspectorMonitorConnection::Reconnecting
                                                     : InspectorMonitorConnection::Offline;
  status.lastCheck = watch.lastLook;
  status.lastChange = watch.lastChange;
  status.failedChecks = watch.errorLevel;
  status.notificationsUnavailable = watch.folderWatchFailed;
  if (watch.availabilityIntervalMs && *watch.availabilityIntervalMs > 0)
    status.nextTryMs = static_cast<std::uint64_t>(*watch.availabilityIntervalMs);
  return status;
}

// The cache is a function-local static used without a lock, so calls must stay on one thread. For
// web.log.2 the name is reduced to web.log, the key becomes .log, and the lookup asks for
// file.log.
std::u16string fileTypeName(std::u16string_view path) {
  static std::map<std::u16string, std::u16string> cache;
  std::u16string_view name = fileNameOfPath(path);
  // A numbered generation of a rotated log (web.log.2) is of its log's type, not of its number's.
  if (const std::optional<NumberedName> numbered = numberedSuffix(name))
    name = name.substr(0, numbered->baseLength);
  // The extension keeps its dot, and a name without a dot gives an empty key, which is cached like
  // the others.
  const std::size_t dot = name.rfind(u'.');
  std::u16string extension =
      toLowerAscii(dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot));
  if (const auto hit = cache.find(extension); hit != cache.end()) return hit->second;
  // By the name alone: the disk is not read.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(ui::toQString(u"file" + extension), QMimeDatabase::MatchExtension);
  // An unknown or default type yields an empty name. It is cached as well, so the same extension
  // is not looked up twice.
  std::u16string typeName = type.isValid() && !type.isDefault() ? ui::fromQString(type.comment()) : u"";
  return cache.emplace(std::move(extension), std::move(typeName)).first->second;
}

}  // namespace qv::app
