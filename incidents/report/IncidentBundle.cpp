#include "incidents/report/IncidentBundle.h"

#include <filesystem>
#include <system_error>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/base/Result.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/OutputRootFiles.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/model/OccurrenceNames.h"
#include "incidents/report/IncidentReport.h"
#include "incidents/store/IncidentStore.h"
#include "metrics/provider/MetricReading.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxBundleManifestBytes = 16'777'216;

std::filesystem::path fsPathOf(std::u16string_view path) {
  return std::filesystem::path(utf16ToUtf8(path));
}

bool bundleExists(std::u16string_view path) {
  std::error_code error;
  return std::filesystem::exists(fsPathOf(path), error);
}

void removeBundleTree(std::u16string_view path) {
  static_cast<void>(removeFolderTree(path));
}

std::u16string appendJsonEscaped(std::u16string_view text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 32) {
      out += format(u"\\u{:04x}", static_cast<unsigned>(c));
    } else {
      out += c;
    }
  }
  return out + u"\"";
}

// Replaces the file at `path` with `bytes` and counts it in the bundle.
Status writeBundleText(const std::u16string& path, std::string_view bytes, IncidentBundle& bundle) {
  Status written = writeFileAtomic(path, bytes);
  if (written) {
    ++bundle.files;
    bundle.bytes += bytes.size();
  }
  return written;
}

std::u16string bundleTimeText(std::int64_t ticks) {
  return asciiToUtf16(formatIsoUtc(ticks));
}

// The value (only of a valid sample) and the quality's name.
std::u16string sampleCsvFields(const MetricSample& sample) {
  const bool valid = sample.quality == MetricQuality::Valid;
  return format(u"{},{}", valid ? format(u"{}", sample.value) : std::u16string(),
                metricValueStateName(sample.quality));
}

}  // namespace

std::u16string csvQuote(std::u16string_view text) {
  if (text.find_first_of(u",\"\r\n") == std::u16string_view::npos) return std::u16string(text);
  std::u16string quoted = u"\"";
  for (char16_t c : text) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u"\"";
}

std::u16string traceCsvFileName(const AlertOccurrence& occurrence, const TraceSeries& series) {
  std::u16string text = series.condition;
  if (occurrence.trace)
    for (const TraceCondition& condition : occurrence.trace->conditions)
      if (condition.id == series.condition && !condition.label.empty()) text += u" " + condition.label;
  return u"trace-" + sanitizeFileName(text, 48) + u".csv";
}

Checked<IncidentBundle> exportIncidentBundle(const IncidentStore& store, std::u16string_view id,
                                             std::u16string_view destination, std::u16string_view exportedBy,
                                             std::int64_t exportTime,
                                             std::optional<std::u16string> folderName) {
  auto occurrence = store.readOccurrenceManifest(id);
  if (!occurrence) {
    const std::u16string& readMessage = occurrence.problem();
    return Refusal{u"the incident cannot be read: " +
                       (readMessage.empty() ? errorText(occurrence.error()) : readMessage),
                   occurrence.error()};
  }
  if (!isFinishedState(occurrence->state))
    return Refusal{u"the incident is still capturing its evidence - export it when it has finished",
                   makeError(ErrorKind::InvalidArgument, "incident export")};
  const std::u16string base(destination);
  std::u16string folder;
  if (folderName) {
    folder = base + u"/" + sanitizeFileName(*folderName, 60);
    if (bundleExists(folder + u"/bundle.json")) return IncidentBundle{folder, 0, 0};
    removeBundleTree(folder);
    removeBundleTree(folder + u".partial");
  } else {
    const std::u16string name = format(
        u"Varnek incident {} {}", sanitizeFileName(formatLocalTime(occurrence->triggered, true, false), 20),
        sanitizeFileName(occurrence->alertName, 40));
    for (int attempt = 1; attempt <= 999 && folder.empty(); ++attempt) {
      const std::u16string candidate =
          base + u"/" + (attempt == 1 ? name : format(u"{} ({})", name, attempt));
      if (!bundleExists(candidate) && !bundleExists(candidate + u".partial")) folder = candidate;
    }
    if (folder.empty()) {
      const Error error = makeError(ErrorKind::IoError, "CreateDirectory", EEXIST);
      return Refusal{u"the folder cannot be created: " + errorText(error), error};
    }
  }
  const std::u16string work = folder + u".partial";
  if (bundleExists(work)) {
    const Error error = makeError(ErrorKind::IoError, "CreateDirectory", EEXIST);
    return Refusal{u"the folder cannot be created: " + errorText(error), error};
  }
  if (Status made = ensureDirectory(work); !made)
    return Refusal{u"the folder cannot be created: " + errorText(made.error()),
                   makeError(ErrorKind::IoError, "CreateDirectory", made.error().code)};
  IncidentBundle bundle{folder, 0, 0};
  const auto failed = [&](std::u16string text, const Error& error) -> Checked<IncidentBundle> {
    removeBundleTree(work);
    return Refusal{std::move(text) + errorText(error),
                   makeError(ErrorKind::IoError, "incident export", error.code)};
  };
  const auto write = [&](std::u16string_view name, std::string_view bytes) {
    return writeBundleText(work + u"/" + std::u16string(name), bytes, bundle);
  };
  std::u16string files = u"{\"name\":\"manifest.json\",\"role\":\"manifest\"}";
  auto manifest = readFileBytes(store.occurrenceFolder(id) + u"/manifest.json", kMaxBundleManifestBytes);
  if (!manifest) return failed(u"the incident's manifest cannot be read: ", manifest.error());
  if (Status written = write(u"manifest.json", *manifest); !written)
    return failed(u"writing the bundle failed: ", written.error());
  for (const OccurrenceItem& item : occurrence->items) {
    if (item.payload.empty()) continue;
    auto payload = store.readPayload(id, item.payload);
    if (!payload)
      return failed(format(u"the evidence of item {} cannot be read: ", item.index), payload.error());
    if (Status written = write(item.payload, *payload); !written)
      return failed(u"writing the bundle failed: ", written.error());
    files += format(u",{{\"name\":{},\"role\":\"payload\",\"item\":{}}}", appendJsonEscaped(item.payload),
                    item.index);
    auto lines = store.readPayloadRecords(id, item.payload, 0, 1'000'000, 67'108'864);
    if (!lines) continue;
    std::u16string readable;
    for (const PayloadLine& entry : lines->lines) {
      if (const auto* record = std::get_if<KeptRecord>(&entry.content)) readable += record->text + u"\r\n";
      if (const auto* event = std::get_if<KeptEvent>(&entry.content))
        readable += format(u"{}  {:<11}  {}  {}  {}\r\n", formatLocalTime(event->time, true, true),
                           eventLevelText(event->level), event->provider, event->eventId,
                           collapseWhitespace(event->message));
      if (const auto* kept = std::get_if<KeptSample>(&entry.content)) {
        if (readable.empty()) readable = u"time_utc,metric,value,quality\r\n";
        const std::u16string metric = kept->metric < item.metrics.size() ? item.metrics[kept->metric].label
                                                                         : format(u"{}", kept->metric);
        readable += format(u"{},{},{}\r\n", bundleTimeText(kept->sample.time), csvQuote(metric),
                           sampleCsvFields(kept->sample));
      }
    }
    const std::u16string name = readableItemFileName(item);
    if (name.empty() || readable.empty()) continue;
    if (Status written = write(name, utf16ToUtf8(readable)); !written)
      return failed(u"writing the bundle failed: ", written.error());
    files +=
        format(u",{{\"name\":{},\"role\":\"readable\",\"item\":{}}}", appendJsonEscaped(name), item.index);
  }
  if (occurrence->trace) {
    for (const TraceSeries& series : occurrence->trace->series) {
      std::u16string text = u"time_utc,value,quality\r\n";
      for (const MetricSample& sample : series.samples)
        text += format(u"{},{}\r\n", bundleTimeText(sample.time), sampleCsvFields(sample));
      const std::u16string name = traceCsvFileName(*occurrence, series);
      if (Status written = write(name, utf16ToUtf8(text)); !written)
        return failed(u"writing the bundle failed: ", written.error());
      files += format(u",{{\"name\":{},\"role\":\"trace\",\"condition\":{}}}", appendJsonEscaped(name),
                      appendJsonEscaped(series.condition));
    }
  }
  if (Status written = write(u"README.txt", utf16ToUtf8(incidentReportText(*occurrence))); !written)
    return failed(u"writing the bundle failed: ", written.error());
  files += u",{\"name\":\"README.txt\",\"role\":\"readme\"}";
  const std::u16string record = format(
      u"{{\"kind\":\"varnek.incidentBundle\",\"schemaVersion\":{},\"exported\":{},\"exportedBy\":{},"
      u"\"occurrence\":{},\"alert\":{},\"alertNumber\":{},\"alertVersion\":{},\"severity\":{},\"files\":[{}]}"
      u"}\n",
      1, appendJsonEscaped(asciiToUtf16(formatIsoUtc(exportTime))), appendJsonEscaped(exportedBy),
      appendJsonEscaped(occurrence->id), appendJsonEscaped(occurrence->alertName), occurrence->alertNumber,
      occurrence->alertVersion, appendJsonEscaped(severityWireName(occurrence->severity)), files);
  if (Status written = write(u"bundle.json", utf16ToUtf8(record)); !written)
    return failed(u"writing the bundle failed: ", written.error());
  if (Status moved = replaceFileRetrying(work, folder, 0); !moved) {
    removeBundleTree(work);
    const Error error = makeError(ErrorKind::IoError, "MoveFileEx", moved.error().code);
    return Refusal{u"the bundle could not be completed: " + errorText(error), error};
  }
  return bundle;
}

}  // namespace qv
