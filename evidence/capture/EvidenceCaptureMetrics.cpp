// The metrics.jsonl member of a Metric Set: each metric's samples of the capture's window from the
// metric history, one "smp" line each, at most 20,000 for the set.

#include <cmath>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidencePackageId.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/provider/MetricReading.h"

namespace qv {

// Writes a Metric Set's samples as one streamed member and completes its manifest entry on the
// way. writeMetrics asks the metric history for one metric at a time over the shared window_, and
// metricSampleLine turns each sample into a JSON line that passes through writeHashed between
// beginMember and endMember. A set that cannot be read is marked unavailable and the capture goes
// on; a gap or a cut makes it partial.
std::string metricSampleLine(std::uint32_t metric, const MetricSample& sample) {
  JsonWriter writer;
  writer.text = u"{\"smp\":{";
  writer.numberMember(u"m", metric);
  writer.timeMember(u"t", sample.time);
  writer.key(u"v");
  // JSON has no NaN or infinity, so a value that is not finite becomes null even when its quality
  // is Valid.
  if (sample.quality == MetricQuality::Valid && std::isfinite(sample.value)) {
    writer.text += format(u"{}", sample.value);
  } else {
    writer.text += u"null";
    writer.member(u"q", metricValueStateName(sample.quality));
  }
  if (sample.flags != 0) writer.numberMember(u"f", sample.flags);
  writer.numberMember(u"o", sample.sequence);
  writer.text += u"}}";
  return utf16ToUtf8(writer.text);
}

bool EvidenceCaptureJob::writeMetrics(std::size_t index) {
  const EvidenceMetricsInput& set = request_.metricSets[index];
  // Follows the numbering of prepareSources: files, event logs, then metric sets. With 2 files and
  // 1 log, the first set is number 4, at sources[3].
  const auto number =
      static_cast<std::uint32_t>(request_.sources.size() + request_.eventSources.size() + index + 1);
  ManifestSource& listed = request_.manifest.sources[number - 1];
  const auto unavailable = [&](std::u16string note) {
    listed.state = u"unavailable";
    listed.notes.push_back(std::move(note));
    return true;
  };
  if (window_.bounded()) {
    listed.from = *window_.utcFrom;
    // The window's end is exclusive while the manifest's is inclusive, hence one tick less; the
    // history is asked for the same inclusive range.
    listed.to = *window_.utcTo - 1;
  }
  if (!set.error.empty()) return unavailable(set.error);
  if (set.metrics.empty()) return unavailable(u"no metrics");
  if (!window_.bounded()) return unavailable(u"no time window: the hits have no date and time");
  if (!environment_.metricHistory) return unavailable(u"metrics are not available here");

  setPhase(u"reading " + set.name);
  if (!beginMember(packageMemberPath(number, "metrics.jsonl"))) return false;
  std::uint64_t written = 0;
  bool full = false;
  for (std::size_t i = 0; i < set.metrics.size(); ++i) {
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    const MetricDefinition& definition = set.metrics[i];
    ManifestMetric metric;
    metric.definition = metricDefinitionJson(definition);
    metric.label = definition.name;
    const EvidenceMetricRead read = environment_.metricHistory(definition, listed.from, listed.to);
    if (read.code == EvidenceMetricRead::Code::closing)
      metric.problem = u"Varnek was closing";
    else if (read.code == EvidenceMetricRead::Code::notInHistory || read.samples.empty())
      metric.problem = u"no samples were collected in the window";
    else if (read.collectionStart > listed.from)
      metric.problem = u"collection started after the window began";
    if (!metric.problem.empty()) listed.state = u"partial";
    for (const MetricSample& sample : read.samples) {
      // Checked before writing, so a set of exactly 20,000 samples is not reported as cut.
      if (written == kMaxSetSamples) {
        full = true;
        listed.state = u"partial";
        break;
      }
      if (!writeHashed(metricSampleLine(static_cast<std::uint32_t>(i), sample) + "\n")) return false;
      ++written;
    }
    // Added even without samples, so that a line's "m" stays the metric's position in this list.
    listed.metrics.push_back(std::move(metric));
  }
  if (full)
    listed.notes.push_back(
        format(u"more than {} samples - the first ones were kept", formatThousands(kMaxSetSamples)));
  listed.samples = written;
  ManifestArtifact artifact;
  artifact.role = u"metrics";
  artifact.source = number;
  artifact.redacted = false;
  return endMember(std::move(artifact));
}

}  // namespace qv
