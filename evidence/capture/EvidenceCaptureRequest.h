#pragma once
// What one capture keeps: the package's description so far (the manifest the capture completes), the
// files it reads with the hits in them, and the user's redaction rules. Made on the window thread from
// what the window has open; the capture reads the files again on its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/redaction/RedactionRule.h"
#include "core/files/FileIdentity.h"
#include "core/time/TimeValue.h"
#include "eventlog/range/EventRangeRead.h"
#include "evidence/package/AiActivityProducer.h"
#include "evidence/package/EvidenceManifest.h"
#include "evidence/package/ScopeInventory.h"
#include "formats/probe/SourceProbe.h"
#include "formats/profile/FormatContext.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class SearchLease;

struct EvidenceCaptureHit {
  std::uint64_t resultIndex = 0;
  std::uint64_t recordStart = 0, lineStart = 0;
  std::uint64_t matchBegin = 0, matchEnd = 0;
  std::uint64_t line = 0;  // of the record start, from 1; 0 when the open document did not know it
  RecordTime time;
  std::uint64_t recordId = 0;  // of an event hit
};

struct EvidenceCaptureSource {
  // "hits", "file" for a whole file, "correlated" for a log kept for the hits' time window
  std::u16string role = u"hits";
  std::u16string name, path, formatId, sourceId;
  FileIdentity identity;  // all zero: not checked
  // The bytes searched: a log that grew since keeps only what the search read.
  std::uint64_t lengthAtCapture = 0;
  std::uint64_t generation = 0;  // of the open document when it was searched or asked for
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::vector<EvidenceCaptureHit> hits;
  std::uint64_t scopeEntry = 0;  // the scope inventory's line of this source, 0 when none
  // No tab had the file open when the capture was asked for: `format` and `encoding` are not what a
  // reader of the file chose, so the capture detects them again when it finds the file on disk.
  bool findOnDisk = false;
  // How the search that found the hits probed the file (encoding and format choices of new files, custom
  // formats): the file found on disk is detected again with them; none takes the capture's own.
  std::optional<ProbeOptions> probeOptions;
  // An archive entry or a compressed log: `path` and `identity` are the archive file's, and the capture
  // reads the entry from it; offsets are of the decoded entry.
  std::optional<CompressedMemberRef> member;
};

// An event log of the package: a saved log or a channel, with the events that are hits in it.
struct EvidenceEventSource {
  std::u16string role = u"hits";  // or "correlated"
  std::u16string sourceText;      // the log's address, as the event-log reader takes it
  std::u16string name;
  std::vector<EvidenceCaptureHit> hits;  // record id and time of each
  // When the log is open in a tab: a hit event still in the tab's buffer; read on the capture's thread.
  std::function<std::optional<CapturedEvent>(std::uint64_t recordId)> eventInTab;
  std::uint64_t scopeEntry = 0;
};

// A Metric Set whose samples in the capture's window are kept.
struct EvidenceMetricsInput {
  std::u16string name, setId;
  std::vector<MetricDefinition> metrics;
  std::u16string error;  // why the set could not be resolved; empty when it was
};

// What the metric history holds of one metric in a window.
struct EvidenceMetricRead {
  enum class Code : std::uint8_t { read = 0, notInHistory = 1, closing = 2 };
  Code code = Code::read;
  std::vector<MetricSample> samples;
  std::int64_t collectionStart = 0;  // UTC ticks; 0 when not known
};
using EvidenceMetricHistory =
    std::function<EvidenceMetricRead(const MetricDefinition& metric, std::int64_t from, std::int64_t to)>;

struct EvidenceCaptureRequest {
  EvidenceManifest manifest;  // id, creation, requester, note, reason, search and context filled in
  std::vector<EvidenceCaptureSource> sources;
  std::vector<EvidenceEventSource> eventSources;  // after the file sources in the manifest
  std::vector<EvidenceMetricsInput> metricSets;   // after the event logs
  // What the search's scope reached, numbered from 1, when the manifest's scope is present; the
  // capture points each line at the package source that holds its evidence.
  std::vector<ScopeInventoryLine> scope;
  bool wholeFile = false;
  // When not empty, the saved package and its SHA-256 file are also copied into this folder.
  std::u16string copyFolder;
  std::vector<RedactionRule> userRules;
  // For a package that names an AI investigation: fills its activity as JSON, as text and a warning;
  // false when the activity is no longer kept. Runs on the capture's thread. Unset: no activity.
  AiActivityProducer activity;
  // Keeps the search's stored results while the capture runs.
  std::shared_ptr<SearchLease> searchLease;
  // Why the search itself may not have found everything; the package's completeness lists them.
  std::vector<std::u16string> searchReasons;
  // A search package without hits: the search's scope is the evidence.
  bool nothingFound = false;
};

}  // namespace qv
