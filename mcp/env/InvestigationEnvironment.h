#pragma once
// What every tool handler receives beside its arguments and the workspace: which instance answers, in
// which mode, what the user allows AI clients to do and to read, and the services and callbacks through
// which a handler reaches the window. Built per call on the window thread (or, reduced, by the relay);
// a null pointer or an empty callback means the service is not there.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ai/access/AiAccessRule.h"
#include "alerts/aimonitoring/AiMetricMonitorings.h"
#include "formats/profile/FormatDefinition.h"
#include "mcp/answer/SourceRecord.h"
#include "mcp/env/ActivationView.h"
#include "mcp/env/FileWatchProbe.h"

#include "alerts/engine/AlertRuntimeStatus.h"
#include "alerts/metrics/MetricConditionResult.h"

namespace qv {
struct AiDataProtection;
struct EventLogSource;
struct EventHistory;
struct EventFilter;
class TaskExecutor;
class InvestigationTraceService;
class SavedSearchStore;
class JobList;
class FileHashService;
class EvidenceStore;
class EvidenceService;
class MetricSetStore;
class AlertDefinitionStore;
class IncidentStore;
}  // namespace qv

namespace qv::mcp {

// How the AI access rules judge one path or event-log channel.
struct AiPathCheck {
  bool allowed = false;
  bool outside = true;     // refused because no rule allows it or an exclusion covers it
  std::u16string message;  // the refusal, which never tells whether the path exists
};

// An evidence capture of a search's results that an AI client asks for.
struct EvidenceAsk {
  std::uint64_t searchNumber = 0;
  std::uint32_t recordsBefore = 0, recordsAfter = 0;
  std::u16string reason;
  std::u16string requestedBy = u"aiClient";
  std::u16string via = u"mcp-stdio";  // or "mcp-http"
  // The investigation the package names; empty: none.
  std::u16string investigationId, client, accessPolicy;
  // Fills the investigation's activity as JSON, text and a warning; false when it is no longer kept.
  // Unset: the package names the investigation only.
  std::function<bool(std::string& json, std::string& text, std::u16string& warning)> activity;
};

// The start of such a capture: its job number and package id, or why it did not start (job 0).
struct EvidenceStart {
  std::uint64_t jobId = 0;
  std::u16string packageId;
  std::u16string problem;
};

struct InvestigationEnvironment {
  // How one open log follows rotation, as AI clients are told: the logical log, its current
  // generation, whether the tab shows it, and for a dated series its state, mode, pattern and last
  // switch. Written by the source description as the "rotation" object.
  struct SeriesInfo {
    std::u16string state;  // the dated series' state name; "following" or "off" for a numbered history
    bool following = false;
    bool thisFileIsPrevious = false;  // written as "thisFile": "previous", else "live"
    std::u16string seriesMode;        // "auto", "on" or "off"
    std::u16string pattern;
    bool patternChosen = false;
    std::u16string activePath;
    std::u16string previousPath;
    std::u16string newerPath;
    std::u16string parsedTimestamp;
    std::uint32_t historyKept = 0;
    std::uint32_t switches = 0;
    std::int64_t lastSwitch = 0;  // 100-ns ticks since 1601; 0 none
    std::u16string reason;
    std::u16string historyKind;  // "dated" or "numbered"
    bool followsRotation = false;
    std::u16string logicalSource;
    std::u16string currentGeneration;
    bool thisIsCurrentGeneration = true;
    bool pinnedGeneration = false;
    std::uint32_t depth = 0;
    std::uint32_t generationsKnown = 0;
    std::vector<std::u16string> previousGenerations;  // newest first, at most `depth`
  };

  struct WindowEntry {
    std::u16string instanceId;
    std::u16string role;
    std::uint32_t window = 0;
    std::u16string title;
    std::vector<std::u16string> sources;
    bool activeSourceKnown = false;
    std::size_t activeSource = 0;
    SourceRecord source;
  };

  std::u16string version;
  std::u16string commit;
  std::u16string configuration;
  std::u16string architecture;
  std::u16string releaseDate;
  std::u16string toolchain;
  std::u16string instanceId;
  std::u16string groupId;
  std::u16string role;
  std::uint32_t window = 0;
  bool windowAvailable = false;
  std::u16string note;  // why no window answers; empty when one does
  std::u16string runtimeMode = u"normal";
  std::u16string persistenceMode = u"normal";
  bool outputRootAllowed = false;
  std::function<bool(std::u16string_view path)> forensicOutputCheck;
  bool eventLogAvailable = true;
  std::uint8_t counterNames = 0;
  std::vector<WindowEntry> windows;
  SourceRecord source;
  std::u16string transport = u"stdio";
  TaskExecutor* executor = nullptr;
  bool allowFormatSave = false;
  std::vector<std::u16string> favoriteFormats;
  // The Format Studio's draft of a template (0 line-based, 1 multi-line, 2 application log, 3 delimited).
  std::function<FormatDefinition(std::uint8_t kind, std::u16string_view id, std::u16string_view name)>
      formatTemplate;
  // Adds a format id to the favourites and saves them soon; whether it was added.
  std::function<bool(std::u16string_view formatId)> addFavoriteFormat;
  // An AI client saved a custom profile: the window rereads its formats and tells the user.
  std::function<void(std::u16string_view id, std::uint32_t version, bool replaced)> notifyFormatSaved;
  // Makes an open log use a custom profile for this session (View As).
  std::function<void(std::uint32_t documentId, std::u16string_view id)> applyFormatToSource;
  // The main window's AI metric monitoring: a start and a stop answer the monitoring or the refusal.
  // Unset in a linked window, in safe mode and without a window.
  std::function<std::variant<MetricMonitoringInfo, AiMonitoringRefusal>(const MetricMonitoringRequest&)>
      startMetricMonitoring;
  std::function<std::variant<MetricMonitoringInfo, AiMonitoringRefusal>(std::u16string_view monitoringId)>
      stopMetricMonitoring;
  bool extendedAvailable = false;
  std::vector<AiAccessRule> accessRules;
  std::u16string accessRulesProblem;
  // Judges a path or channel by the AI access rules in force. Unset: everything is refused (default deny).
  std::function<AiPathCheck(std::u16string_view pathOrChannel)> checkAccess;
  std::u16string eventLogRulesProblem;
  // Safe from any thread: asks the window to poll its pending tool calls now.
  std::function<void()> wakePendingTools;
  bool allowSearchSave = false;
  bool allowAlertManage = false;
  bool allowEvidenceSave = false;
  std::shared_ptr<AiDataProtection> dataProtection;
  InvestigationTraceService* traceService = nullptr;
  std::u16string investigationId;
  std::function<std::u16string(std::u16string_view title)> startInvestigation;
  // Starts an evidence capture in the window's Evidence Store; unset where there is none.
  std::function<EvidenceStart(const EvidenceAsk&)> captureEvidence;
  // Gives a package this call saves its investigation members; set only for a call with an investigation.
  std::function<void(EvidenceAsk&)> traceEvidence;
  // The window's Saved Searches; null without a window.
  SavedSearchStore* savedSearches = nullptr;
  // Tells the user in the window of a change an AI client made.
  std::function<void(std::u16string_view message)> savedSearchesChanged;
  // Opens a file in a tab as the window opens any file; the id of the document showing it, or nothing.
  std::function<std::optional<std::uint32_t>(std::u16string_view path)> openFile;
  // Opens an event log in a tab that reads that history under that filter and does not follow new
  // events; the id of its document, or nothing.
  std::function<std::optional<std::uint32_t>(const EventLogSource& source, const EventHistory& history,
                                             const EventFilter& filter)>
      openEventLog;
  // How an open document follows rotation; nothing when it does not.
  std::function<std::optional<SeriesInfo>(std::uint32_t documentId)> seriesInfo;
  // How the window keeps an open file live; nothing when it does not watch the document.
  std::function<std::optional<FileWatchProbe>(std::uint32_t documentId)> fileProbe;

  // The window's Metric Sets (the built-in ones and the user's); null without a window.
  MetricSetStore* metricSets = nullptr;
  // The window's job list; null without a window. The history is kept on disk when persisted; the
  // problem says why it is degraded.
  const JobList* jobs = nullptr;
  bool jobHistoryPersisted = false;
  std::u16string jobHistoryProblem;
  // The window's Evidence Store and the service that captures into it; null where there is none.
  std::shared_ptr<EvidenceStore> evidenceStore;
  std::shared_ptr<EvidenceService> evidenceService;
  // Tells the user that an AI client asks to delete the package; the user decides.
  std::function<void(std::u16string_view packageId)> evidenceDeletionRequested;
  // Tells the window a capture an AI client asked for was admitted: it lists it among its jobs now.
  std::function<void()> evidenceAdmitted;
  // The window's file hashing; null without a window.
  std::shared_ptr<FileHashService> fileHashes;
  // The window's alert definitions and its incident history; null without them (a linked window, safe
  // mode, or an incident store not open yet).
  const AlertDefinitionStore* alertDefinitions = nullptr;
  std::shared_ptr<const IncidentStore> incidentStore;
  // The same store for the tools that change alerts; null where AI clients change none (no window).
  AlertDefinitionStore* alertDefinitionsToChange = nullptr;
  // Tells the user of an alert an AI client changed and makes the window run its alerts anew.
  std::function<void(std::u16string_view message)> alertsChanged;
  // What each stored alert does now, one per readable alert in the store's order; unset: none.
  std::function<std::vector<AlertRuntimeStatus>()> alertRuntimeStatuses;
  // What conditional monitoring does now; unset where the window runs no alert engine.
  std::function<ActivationView()> activationView;
  // The live states of the metric alerts, by alert number.
  std::vector<MetricAlertStatus> alertLiveStatuses;

  // The AI access decision for a path or channel; refused when no check is set.
  AiPathCheck judgeAccess(std::u16string_view pathOrChannel) const;
};

// The six build texts (version to toolchain), from one record to another.
void copyBuildFacts(const InvestigationEnvironment& from, InvestigationEnvironment& to);

// The environment's rule set, or the built-in rules when it carries none.
std::shared_ptr<AiDataProtection> protectionFor(const InvestigationEnvironment& environment);

}  // namespace qv::mcp
