#pragma once
// What the main frame gathers for a file tab's Inspector (InspectorContext) and what the document
// session reports of itself (InspectorDocument). Plain values, read only by buildFileInspector.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/records/RefreshMode.h"
#include "core/text/numbers/DurationText.h"
#include "core/time/TimeValue.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

// The record under the caret, as the current record holds it.
struct InspectorRecord {
  bool ok = false;
  std::u16string error;  // "Cannot read the record: ..." when not ok
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::u16string_view text;                // the record text, lines joined by "\n"
  std::vector<std::uint32_t> byteOffsets;  // per text unit: its byte offset from `start`
  std::uint64_t lineCount = 1;
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  bool truncated = false;                // longer than the reading budget: cut and not parsed
  const ParsedRecord* parsed = nullptr;  // null or without fields: plain text
  RecordTime time;
  std::optional<std::int64_t> observed;  // when the program saw its last byte arrive (ticks, UTC)
};

struct InspectorPosition {
  std::uint32_t viewId = 0;
  std::uint64_t caret = 0;
  std::uint64_t line = 0;
  bool lineKnown = false;
  std::uint64_t column = 0;
  bool columnKnown = false;
  std::uint64_t selectionStart = 0;
  std::uint64_t selectionEnd = 0;
  bool hasSelection = false;
};

enum class InspectorMonitorLocation : std::uint8_t { Unknown = 0, LocalDisk = 1, NetworkShare = 2 };
enum class InspectorMonitorConnection : std::uint8_t { Online = 0, Offline = 1, Reconnecting = 2 };

// The background monitor's view of the file.
struct InspectorMonitorStatus {
  bool notifications = false;
  bool checksOn = false;
  std::uint64_t checkIntervalMs = 0;
  InspectorMonitorLocation location = InspectorMonitorLocation::Unknown;
  InspectorMonitorConnection connection = InspectorMonitorConnection::Online;
  std::int64_t lastCheck = 0;  // ticks, 0 = never
  std::int64_t lastChange = 0;
  std::uint64_t failedChecks = 0;
  bool notificationsUnavailable = false;
  std::optional<std::uint64_t> nextTryMs;
};

struct InspectorAlertRule {
  std::u16string name;
  bool enabled = true;
};

struct InspectorLastAlert {
  std::int64_t time = 0;
  std::u16string ruleName;
};

enum class InspectorSeriesState : std::uint8_t {
  Checking = 0,
  NoDateInName = 1,
  Off = 2,
  Ambiguous = 3,
  Following = 4,
  NewerFileExists = 5,
  OpeningNext = 6,
  FolderUnreachable = 7,
};

enum class InspectorSeriesMode : std::uint8_t { Auto = 0, On = 1, Off = 2 };

// The dated-series state of the file.
struct InspectorSeries {
  InspectorSeriesState state = InspectorSeriesState::Checking;
  InspectorSeriesMode mode = InspectorSeriesMode::Auto;
  std::u16string reason;
  std::u16string pattern;  // empty: none
  bool patternChosen = false;
  std::uint64_t filesFitting = 0;          // 0: the pattern comes from the name
  std::optional<std::int64_t> currentDay;  // days since 1970-01-01
  std::u16string nextFile;                 // the next or the newer file, empty when not known
  bool nextCannotOpenYet = false;
  std::int64_t lastSwitch = 0;  // ticks, 0 = none
  std::u16string previousFile;
  std::u16string ignoredFile;  // dated more than 2 days ahead
  std::u16string currentPath;
};

struct InspectorContext {
  std::int64_t now = 0;
  std::u16string typeName;
  bool background = false;
  bool monitoringPaused = false;
  std::optional<InspectorMonitorStatus> monitor;
  std::vector<InspectorAlertRule> alertRules;
  std::uint64_t unreadAlerts = 0;
  std::optional<InspectorLastAlert> lastAlert;
  std::optional<InspectorPosition> position;
  // Null without one; only used when it is the record at `position`.
  const InspectorRecord* currentRecord = nullptr;
  std::optional<InspectorSeries> series;
  bool isPreviousFile = false;
  bool hasFolderWatch = false;
  bool folderOffline = false;
  bool folderNotifications = false;
  bool folderPolled = false;
  std::uint64_t folderPollMs = 0;
  std::uint64_t previousFilesListed = 0;
  bool followDatedNames = false;
};

enum class InspectorFormatSource : std::uint8_t {
  ViewAs = 0,
  FileRule = 1,
  FolderRule = 2,
  FolderConfiguration = 3,
  InheritedConfiguration = 4,
  ProfileAssociation = 5,
  AutoDetected = 6,
  PreviousFileOfSeries = 7,
  Fallback = 8,
};

struct InspectorResolutionWarning {
  bool configuredProfile =
      false;  // a configured profile not installed or disabled; else an invalid configuration
  std::u16string subject;
  std::u16string reason;
};

struct InspectorCandidate {
  std::u16string formatName;
  bool rejected = false;
  bool winner = false;
  bool namesDetectedFormat = false;
  std::int64_t score = 0;
  std::vector<std::u16string> reasons;
};

// How the format in use was chosen, from the session's resolution and content detection.
struct InspectorFormat {
  std::u16string displayName;
  std::u16string shortName;
  bool isCustom = false;
  std::u16string customProfileName;
  bool partialSupport = false;
  bool isIis = false;
  InspectorFormatSource source = InspectorFormatSource::AutoDetected;
  std::u16string confidenceText;    // "high confidence" ...; empty without a confidence
  bool usesDetectedFormat = false;  // the format in use equals the detected format
  bool detectorFellBack = false;
  std::u16string detectedName;
  bool suggestsChange = false;
  bool highConfidence = false;
  bool detectedNamesResolutionFormat = false;
  std::u16string configurationPath;
  std::u16string rulePattern;  // empty: the folder default
  bool configurationChangedUnderViewAs = false;
  std::vector<InspectorResolutionWarning> warnings;
  std::vector<std::u16string> evidence;  // the winning candidate's
  std::vector<InspectorCandidate> candidates;
  std::uint64_t w3cColumns = 0;
  bool w3cDefaultLayout = false;
};

enum class InspectorTimeState : std::uint8_t {
  None = 0,
  NotRead = 1,
  Reading = 2,
  Partial = 3,
  Complete = 4
};

struct InspectorTimeRange {
  InspectorTimeState state = InspectorTimeState::None;
  bool plainText = false;
  std::uint64_t automaticLimit = 0;
  double progress = 0;  // 0..1 while reading
  std::uint64_t bytesRead = 0;
  TimeSpanRanges span;
  std::uint64_t recordsWithTime = 0;
  std::uint64_t recordsWithoutTime = 0;
};

enum class InspectorFileState : std::uint8_t { Present = 0, Missing = 1, AccessLost = 2, Offline = 3 };

struct InspectorFileIdentity {
  std::uint64_t volume = 0;
  std::array<std::uint8_t, 8> fileId{};  // most significant byte first
};

struct InspectorFileEvent {
  std::uint8_t code = 0;  // fileEventText codes
  std::int64_t time = 0;
};

// The document session's own state, read under its accessors.
struct InspectorDocument {
  std::u16string fileName;
  std::u16string path;  // shown: the member's display path for an archive entry
  std::u16string folder;
  bool archiveMember = false;
  std::u16string archiveName;
  std::u16string entryName;
  bool paused = false;
  std::optional<std::uint64_t> newLinesSincePause;
  InspectorFileState fileState = InspectorFileState::Present;
  std::uint64_t size = 0;
  std::uint64_t firstOffset = 0;  // where the data starts (after a byte order mark)
  std::optional<std::int64_t> created;
  std::optional<std::int64_t> modified;
  std::u16string encodingName;
  bool encodingChosen = false;
  InspectorFormat format;
  std::u16string lineEndings;
  bool hasLineIndex = false;
  bool lineIndexComplete = false;
  std::uint64_t lineNumberAtEnd = 0;
  std::uint64_t indexedBytes = 0;
  std::uint64_t indexedRange = 0;
  bool followOriginal = false;
  std::optional<InspectorFileIdentity> identity;
  std::uint64_t rotationGeneration = 0;
  std::optional<InspectorFileEvent> lastFileEvent;
  RefreshMode refreshMode;  // a poll interval of 0 is unset
  std::optional<double> growthBytesPerSecond;
  std::u16string lineRateText;
  std::optional<std::int64_t> lastAppend;
  std::uint64_t growthSinceOpen = 0;
  InspectorTimeRange timeRange;
  std::uint64_t documentMemory = 0;
  std::uint64_t lineIndexMemory = 0;
  std::uint64_t blockSize = 0;
  std::uint64_t blockCount = 0;
  std::uint64_t indexHeadBytes = 0;
  std::uint64_t indexHeadLimit = 0;
  std::uint64_t indexTailBytes = 0;
  std::int64_t opened = 0;
  std::uint32_t tabWidth = 4;
  bool showFieldSeparators = false;
};

}  // namespace qv
