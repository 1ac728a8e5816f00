#include "incidents/report/IncidentReport.h"

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "incidents/model/OccurrenceNames.h"
#include "incidents/report/EvaluationTraceText.h"
#include "incidents/report/SampleChart.h"
#include "incidents/store/IncidentStore.h"
#include "search/describe/MetricValueText.h"

namespace qv {
namespace {

constexpr std::u16string_view kEnd = u"\r\n";
constexpr std::size_t kPreviewRecords = 40;
constexpr std::size_t kPreviewEvents = 40;
constexpr std::size_t kPreviewMessageChars = 160;

std::u16string reportLocalText(std::int64_t ticks) {
  return ticks == 0 ? std::u16string(u"-") : formatLocalTime(ticks, true, true);
}

std::u16string reportUtcText(std::int64_t ticks) {
  return asciiToUtf16(formatIsoUtc(ticks));
}

std::u16string reportPlural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

void reportLine(std::u16string& out, std::u16string_view text) {
  out += text;
  out += kEnd;
}

std::u16string sourceDescription(const SourceReference& source) {
  std::u16string text = source.path.empty() ? source.name : source.path;
  if (!source.formatId.empty()) text += u", format " + source.formatId;
  if (!source.encoding.empty()) text += u", " + source.encoding;
  return text;
}

void appendItem(std::u16string& out, const OccurrenceItem& item) {
  reportLine(out, format(u"  {}. {} - {}", item.index, item.label, evidenceItemStateName(item.state)));
  if (!item.reason.empty()) reportLine(out, u"     " + item.reason);
  if (!item.source.name.empty() || !item.source.path.empty())
    reportLine(out, u"     source: " + sourceDescription(item.source));
  if (item.from != 0 || item.to != 0)
    reportLine(out, format(u"     window: {} - {}", reportLocalText(item.from), reportLocalText(item.to)));
  std::u16string counts;
  const auto addCount = [&](std::uint64_t count, std::u16string_view noun) {
    if (count == 0) return;
    if (!counts.empty()) counts += u", ";
    counts += format(u"{} {}{}", formatThousands(count), noun, reportPlural(count));
  };
  addCount(item.records, u"record");
  addCount(item.events, u"event");
  addCount(item.samples, u"sample");
  if (!counts.empty()) reportLine(out, format(u"     kept: {} ({})", counts, formatByteSize(item.bytes)));
  for (const std::u16string& note : item.notes) reportLine(out, u"     note: " + note);
  const std::u16string readable = readableItemFileName(item);
  if (!readable.empty()) reportLine(out, format(u"     files: {}, {}", readable, item.payload));
}

void appendRecordPreview(std::u16string& out, const std::vector<KeptRecord>& records) {
  const std::size_t n = records.size();
  const std::size_t k = static_cast<std::size_t>(
      std::find_if(records.begin(), records.end(), [](const KeptRecord& record) { return record.rel >= 0; }) -
      records.begin());
  std::size_t first = 0;
  if (n > kPreviewRecords) first = std::min(n - kPreviewRecords, k < 20 ? 0 : k - 20);
  if (first > 0) reportLine(out, format(u"     ... {} earlier record{}", first, reportPlural(first)));
  const std::size_t last = std::min(n, first + kPreviewRecords);
  for (std::size_t i = first; i < last; ++i) {
    const KeptRecord& record = records[i];
    const std::size_t feed = record.text.find(u'\n');
    std::u16string text = format(u"   {}{:>4}  {}", record.trigger ? u">" : u" ", record.rel,
                                 std::u16string_view(record.text).substr(0, feed));
    if (feed != std::u16string::npos) {
      // The count says at least one more line; the singular goes with a record of exactly two lines.
      const std::uint64_t more = record.lines > 1 ? record.lines - 1 : 1;
      text += format(u"  (+{} line{})", more, record.lines == 2 ? u"" : u"s");
    }
    reportLine(out, text);
  }
  if (n > last) reportLine(out, format(u"     ... {} later record{}", n - last, reportPlural(n - last)));
}

void appendEventPreview(std::u16string& out, const std::vector<PayloadLine>& lines) {
  std::size_t shown = 0;
  std::size_t more = 0;
  for (const PayloadLine& entry : lines) {
    const auto* event = std::get_if<KeptEvent>(&entry.content);
    if (event == nullptr) continue;
    if (shown == kPreviewEvents) {
      ++more;
      continue;
    }
    std::u16string message = collapseWhitespace(event->message);
    if (message.size() > kPreviewMessageChars) message = message.substr(0, kPreviewMessageChars - 3) + u"...";
    reportLine(out, format(u"     {}  {:<11}  {}  {}  {}", reportLocalText(event->time),
                           eventLevelText(event->level), event->provider, event->eventId, message));
    ++shown;
  }
  if (more > 0) reportLine(out, format(u"     ... {} more event{}", more, reportPlural(more)));
}

void appendRecordTrigger(std::u16string& out, const OccurrenceTrigger& trigger) {
  reportLine(out, u"  source: " + sourceDescription(trigger.source));
  if (trigger.record.time.kind != TimeKind::none)
    reportLine(out, u"  record time: " + formatRecordTime(trigger.record.time));
  if (!trigger.readProblem.empty()) reportLine(out, u"  record: " + trigger.readProblem);
  if (trigger.record.text.empty()) return;
  reportLine(out, u"  record:");
  std::size_t begin = 0;
  const std::u16string& text = trigger.record.text;
  while (begin <= text.size()) {
    std::size_t end = text.find(u'\n', begin);
    if (end == std::u16string::npos) end = text.size();
    reportLine(out, u"    " + text.substr(begin, end - begin));
    begin = end + 1;
  }
}

// The charts of the samples that decided the trigger: the trace's series, else a metric trigger's window.
void appendTriggerSamples(std::u16string& out, const AlertOccurrence& occurrence) {
  const OccurrenceTrigger& trigger = occurrence.trigger;
  if (occurrence.trace && !occurrence.trace->series.empty()) {
    const AlertEvaluationTrace& trace = *occurrence.trace;
    reportLine(out, u"");
    reportLine(out, u"TRIGGER SAMPLES");
    for (const TraceSeries& series : trace.series) {
      const auto condition = std::find_if(trace.conditions.begin(), trace.conditions.end(),
                                          [&](const TraceCondition& c) { return c.id == series.condition; });
      if (condition == trace.conditions.end() || series.samples.empty()) continue;
      const std::int64_t first = series.samples.front().time;
      const std::int64_t last = std::max({series.samples.back().time, trace.activated, first + 1});
      out += sampleChartText(occurrence, condition->id + u" " + condition->label, condition->metric,
                             series.samples, first, last,
                             chartMarks(occurrence, instanceIdentity(condition->metric)));
    }
  } else if (trigger.metric && !trigger.window.empty()) {
    reportLine(out, u"");
    reportLine(out, u"TRIGGER SAMPLES");
    const std::int64_t first = trigger.window.front().time;
    const std::int64_t last = std::max(trigger.window.back().time, occurrence.triggered);
    out += sampleChartText(occurrence, trigger.metricEntry.label, trigger.metricEntry.definition,
                           trigger.window, first, last,
                           chartMarks(occurrence, instanceIdentity(trigger.metricEntry.definition)));
  }
}

// One chart per metric of a metrics item over the item's window, also for a metric without samples.
void appendItemCharts(std::u16string& out, const AlertOccurrence& occurrence, const OccurrenceItem& item,
                      const std::vector<PayloadLine>& lines) {
  std::vector<std::vector<MetricSample>> perMetric(item.metrics.size());
  for (const PayloadLine& entry : lines)
    if (const auto* kept = std::get_if<KeptSample>(&entry.content); kept && kept->metric < perMetric.size())
      perMetric[kept->metric].push_back(kept->sample);
  const std::int64_t first = item.from != 0 ? item.from : occurrence.triggered;
  const std::int64_t last = std::max(item.to != 0 ? item.to : occurrence.triggered, first + 1);
  for (std::size_t i = 0; i < item.metrics.size(); ++i) {
    const MetricEntry& metric = item.metrics[i];
    out += sampleChartText(occurrence, metric.label, metric.definition, perMetric[i], first, last,
                           chartMarks(occurrence, instanceIdentity(metric.definition)));
  }
}

}  // namespace

std::u16string sanitizeFileName(std::u16string_view text, std::size_t maxChars) {
  std::u16string name;
  for (char16_t c : text.substr(0, std::min(text.size(), maxChars))) {
    const bool bad = c < 32 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos;
    name += bad ? u'_' : c;
  }
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
  return name.empty() ? std::u16string(u"incident") : name;
}

std::u16string readableItemFileName(const OccurrenceItem& item) {
  if (item.payload.empty()) return {};
  const std::u16string base = sanitizeFileName(item.source.name.empty() ? item.label : item.source.name, 40);
  switch (item.request.kind) {
    case CaptureKind::file:
      return format(u"item-{} {}.log", item.index, base);
    case CaptureKind::eventLog:
      return format(u"item-{} {}.txt", item.index, base);
    case CaptureKind::metrics:
      return format(u"item-{} {}.csv", item.index, base);
  }
  return {};
}

std::u16string collapseWhitespace(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  bool inRun = false;
  for (const char16_t c : text) {
    const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    if (blank && inRun) continue;
    out += blank ? u' ' : c;
    inRun = blank;
  }
  return out;
}

std::u16string incidentReportText(const AlertOccurrence& occurrence) {
  std::u16string out;
  reportLine(out, u"Varnek incident " + occurrence.id);
  reportLine(out, u"");
  reportLine(out,
             format(u"Alert:       {} (#{}, version {}) - {}", occurrence.alertName, occurrence.alertNumber,
                    occurrence.alertVersion, severityDisplayName(occurrence.severity)));
  reportLine(out, format(u"Triggered:   {} (UTC {})", reportLocalText(occurrence.triggered),
                         reportUtcText(occurrence.triggered)));
  if (occurrence.matchCount > 1)
    reportLine(out, format(u"Matches:     {} (the last at {})", formatThousands(occurrence.matchCount),
                           reportLocalText(occurrence.lastMatch)));
  reportLine(
      out,
      format(u"State:       {}{}{}", incidentStateName(occurrence.state),
             occurrence.acknowledged ? u", acknowledged " + reportLocalText(occurrence.acknowledgedAt) : u"",
             occurrence.pinned ? u", pinned" : u""));
  reportLine(out, u"Condition:   " + occurrence.conditionText);
  reportLine(out, u"");
  reportLine(out, u"TRIGGER");
  const OccurrenceTrigger& trigger = occurrence.trigger;
  reportLine(out, u"  " + trigger.description);
  if (trigger.metric) {
    if (trigger.observed)
      reportLine(out,
                 u"  observed: " + formatMetricValue(*trigger.observed, trigger.metricEntry.definition.unit));
    reportLine(out, format(u"  decided on {} sample{} of {}", trigger.window.size(),
                           reportPlural(trigger.window.size()), trigger.metricEntry.label));
  } else {
    appendRecordTrigger(out, trigger);
  }
  evaluationTraceText(out, occurrence);
  reportLine(out, u"");
  reportLine(out, u"EVIDENCE");
  if (occurrence.items.empty()) reportLine(out, u"  (the alert keeps no evidence besides its trigger)");
  for (const OccurrenceItem& item : occurrence.items) appendItem(out, item);
  if (!occurrence.diagnostics.empty()) {
    reportLine(out, u"");
    reportLine(out, u"DIAGNOSTICS");
    for (const std::u16string& entry : occurrence.diagnostics) reportLine(out, u"  " + entry);
  }
  reportLine(out, u"");
  reportLine(
      out,
      u"manifest.json is the incident (kind varnek.alertOccurrence), item-N.jsonl the evidence as Varnek "
      u"kept it,");
  reportLine(out, u"bundle.json lists the files. Times are local unless marked UTC.");
  return out;
}

std::u16string incidentDetailText(const IncidentStore& store, std::u16string_view id) {
  auto occurrence = store.readOccurrenceManifest(id);
  if (!occurrence) {
    const std::u16string& message = occurrence.problem();
    return u"The incident cannot be read: " + (message.empty() ? errorText(occurrence.error()) : message);
  }
  std::u16string out = incidentReportText(*occurrence);
  if (const std::size_t closing = out.find(u"manifest.json is"); closing != std::u16string::npos)
    out.resize(closing);
  appendTriggerSamples(out, *occurrence);
  bool headed = false;
  for (const OccurrenceItem& item : occurrence->items) {
    if (item.payload.empty()) continue;
    if (!headed) {
      reportLine(out, u"");
      reportLine(out, u"EVIDENCE PREVIEW");
      headed = true;
    }
    auto lines = store.readPayloadRecords(occurrence->id, item.payload, 0, 1'000'000, 1'048'576);
    if (!lines) {
      reportLine(out, format(u"  {}. the evidence cannot be read: {}", item.index, errorText(lines.error())));
      continue;
    }
    reportLine(out,
               format(u"  {}. {}", item.index, item.source.name.empty() ? item.label : item.source.name));
    if (item.request.kind == CaptureKind::metrics) {
      appendItemCharts(out, *occurrence, item, lines->lines);
      continue;
    }
    if (item.request.kind == CaptureKind::eventLog) {
      appendEventPreview(out, lines->lines);
      continue;
    }
    if (item.request.kind != CaptureKind::file) continue;
    std::vector<KeptRecord> records;
    for (PayloadLine& entry : lines->lines)
      if (auto* record = std::get_if<KeptRecord>(&entry.content)) records.push_back(std::move(*record));
    appendRecordPreview(out, records);
  }
  return out;
}

}  // namespace qv
