// The metrics items of an incident: the samples of their metrics around the trigger, read from the
// program's metric history before the trigger at once and after it once its window has passed.

#include <algorithm>
#include <map>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "incidents/capture/MetricHistoryAccess.h"
#include "incidents/capture/OccurrenceCapture.h"
#include "incidents/capture/OccurrenceItemCapture.h"
#include "incidents/model/OccurrenceJson.h"

namespace qv {
namespace {

// "2nd", "3rd", "{}th".
std::u16string strideOrdinal(std::uint64_t stride) {
  if (stride == 2) return u"2nd";
  if (stride == 3) return u"3rd";
  return format(u"{}th", stride);
}

// "{} s" or "{} min" for the time between a first sample and the trigger.
std::u16string sampleGapText(std::int64_t ticks) {
  // A negative gap is clamped to 0 and prints as "0 s".
  const std::int64_t ms = std::max<std::int64_t>(ticks / kTicksPerMillisecond, 0);
  // Minutes are used only for whole ones: 120,000 ms gives "2 min", while 90,000 ms gives "90 s".
  if (ms % 60'000 == 0 && ms > 0) return format(u"{} min", ms / 60'000);
  // Rounds up, so that a gap of 1 ms reads "1 s" instead of "0 s".
  return format(u"{} s", (ms + 999) / 1'000);
}

}  // namespace

// Either settles the item here or leaves it open for advanceMetrics: done is set at once when
// there are no metrics or no time after the trigger is requested.
void OccurrenceCapture::readMetricsBefore(ItemCapture& item) {
  OccurrenceItem& evidence = occurrence_.items[item.index];
  // The metric-definition callback's problem waits in the reason until the item is decided.
  const std::u16string problem = std::move(evidence.reason);
  // A moved-from string has no guaranteed content, so it is emptied explicitly.
  evidence.reason.clear();
  if (evidence.metrics.empty()) {
    item.unavailableReason = problem.empty() ? std::u16string(u"no metrics to keep") : problem;
    item.done = true;
    return;
  }
  // A resumed item is not read again for the time before the trigger, and done stays as it is.
  if (item.resumedCapturing) return;
  if (!problem.empty()) item.problems.push_back(problem);
  // The item is named after all its metrics (its set, or "4 metrics"), not after the first of them.
  const std::u16string& label = evidence.label;
  // A label such as "Disk: reads" gives the name "Disk"; one without ": " is used whole.
  const std::size_t colon = label.find(u": ");
  evidence.source.name = colon == std::u16string::npos ? label : label.substr(0, colon);
  const CaptureItem& request = item.request;
  const bool after = request.afterMs > 0;
  if (request.beforeMs > 0)
    captureMetrics(item, occurrence_.triggered - request.beforeMs * kTicksPerMillisecond,
                   occurrence_.triggered, after ? kBeforeLimitWithAfter : kItemLimit, true);
  if (!after) item.done = true;
}

// Does nothing until the deadline, then reads the span from the trigger to the window's end once.
// The item is done even if that read brought nothing, so it is not tried again.
void OccurrenceCapture::advanceMetrics(ItemCapture& item, std::int64_t now) {
  if (now < item.deadline) return;
  if (item.unavailableReason.empty())
    captureMetrics(item, occurrence_.triggered, item.windowEnd, kItemLimit, false);
  item.done = true;
}

// Turns the samples into one list of lines per metric, merges the problems met, and only then
// picks a stride from the size of all lists together. Both parts add to the same item.bytes, so
// the part after the trigger has what the earlier one left.
void OccurrenceCapture::captureMetrics(ItemCapture& item, std::int64_t from, std::int64_t to,
                                       std::uint64_t limit, bool before) {
  if (!environment_.metricHistory) {
    item.unavailableReason = u"metrics are not available";
    return;
  }
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const std::int64_t trigger = occurrence_.triggered;
  std::vector<std::pair<std::u16string, std::u16string>> missing;  // problem, label
  std::vector<std::vector<std::string>> lines(evidence.metrics.size());
  bool closingNoted = false;
  const auto noteMissing = [&](MetricEntry& entry, std::u16string problem) {
    // The entry keeps its first problem, so one from before the trigger survives a later one; the
    // item's own list gets both.
    if (entry.problem.empty()) entry.problem = problem;
    missing.emplace_back(std::move(problem), entry.label);
  };
  for (std::size_t i = 0; i < evidence.metrics.size(); ++i) {
    MetricEntry& entry = evidence.metrics[i];
    const std::u16string key =
        entry.definition.key.empty() ? instanceIdentity(entry.definition) : entry.definition.key;
    const MetricReadResult read = readMetricSamples(*environment_.metricHistory, key, from, to);
    // Noted once per call, however many metrics fail this way; each of them is still listed as
    // missing below.
    if (read.code == MetricReadResult::kHistoryGone && !closingNoted) {
      item.problems.push_back(u"Varnek was closing - the metrics were not read");
      closingNoted = true;
    }
    if (read.code != MetricReadResult::kRead || read.samples.empty()) {
      noteMissing(entry, before ? u"not collected before the trigger" : u"not collected after the trigger");
      continue;
    }
    // Intervals under a second count as one second, which keeps the tolerances below from
    // shrinking to almost nothing.
    const std::int64_t interval = std::max<std::int64_t>(read.intervalMs, 1'000) * kTicksPerMillisecond;
    const MetricSample& first = read.samples.front();
    const MetricSample& last = read.samples.back();
    // Sampling rarely lines up with the window, so small gaps are tolerated: at a 5 s interval a
    // first sample 10 s into the window passes and one 11 s in is reported. The end of the later
    // window is allowed three intervals.
    if (before && first.time > from + 2 * interval)
      noteMissing(entry,
                  format(u"collected from {} - {} before the trigger",
                         formatLocalTime(first.time, false, true), sampleGapText(trigger - first.time)));
    else if (!before && last.time < to - 3 * interval)
      noteMissing(entry, format(u"collected until {} - the window ends at {}",
                                formatLocalTime(last.time, false, true), formatLocalTime(to, false, true)));
    for (const MetricSample& sample : read.samples)
      if (before || sample.time > trigger)
        lines[i].push_back(sampleLineJson(static_cast<std::uint32_t>(i), sample));
  }

  // One problem per text, naming every metric that had it.
  std::vector<std::u16string> order;
  // The map finds a problem by its text but would list them sorted; order keeps them as they were
  // first met.
  std::map<std::u16string, std::u16string> labels;
  for (const auto& [problem, label] : missing) {
    auto [found, inserted] = labels.emplace(problem, label);
    if (inserted)
      order.push_back(problem);
    else
      found->second += u", " + label;
  }
  for (const std::u16string& problem : order) item.problems.push_back(problem + u": " + labels[problem]);

  // A window longer than the limit keeps its whole span: every stride-th sample.
  std::uint64_t needed = 0;
  std::uint64_t count = 0;
  for (const auto& metricLines : lines)
    for (const std::string& line : metricLines) {
      // The extra byte per line must match the cost charged when lines are kept.
      needed += line.size() + 1;
      ++count;
    }
  if (count == 0) return;
  // The comparison comes first because the unsigned subtraction would wrap once item.bytes exceeds
  // the limit.
  const std::uint64_t room = std::min(limit > item.bytes ? limit - item.bytes : 0, budget_);
  std::uint64_t stride = 1;
  if (needed > room) {
    // Division rounded up: 2,500 bytes needed with room for 1,000 gives a stride of 3. With no
    // room, count + 1 avoids dividing by zero and steps past the end of every list after its first
    // line.
    stride = room == 0 ? count + 1 : (needed + room - 1) / room;
    item.problems.push_back(format(u"every {} sample kept {} the trigger (evidence is limited to {})",
                                   strideOrdinal(stride), before ? u"before" : u"after",
                                   formatByteSize(limit)));
  }
  std::vector<std::string>& kept = before ? item.beforeLines : item.afterLines;
  for (const auto& metricLines : lines) {
    for (std::size_t at = 0; at < metricLines.size(); at += stride) {
      const std::uint64_t cost = metricLines[at].size() + 1;
      // The stride rests on total size, so lines of uneven length can still overrun and each is
      // checked. The break ends this metric only; the next one still gets its try.
      if (!fits(item, kItemLimit, item.bytes, cost)) break;
      kept.push_back(metricLines[at]);
      item.bytes += cost;
      budget_ -= cost;
      ++item.samples;
    }
  }
}

}  // namespace qv
