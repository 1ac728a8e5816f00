// Which bytes of a log a capture keeps: the records around each hit, counted and, with a time context,
// every record within the seconds asked for; and for a correlated log the records of the hits' time
// window, found by bisection and a bounded scan.

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/capture/HitNotes.h"
#include "incidents/capture/RecordFileReader.h"

namespace qv {

namespace {

constexpr std::uint64_t kMaxContextSteps = 200'000;
constexpr std::uint64_t kMaxContextSpan = 536'870'912;
constexpr std::uint32_t kMaxNoTimeRun = 1'000;
constexpr std::uint64_t kBisectStop = 262'144;
constexpr int kMaxProbes = 64;
constexpr int kMaxProbeSteps = 32;
constexpr std::uint64_t kMaxWindowScan = 200'000;
constexpr std::uint64_t kMaxWindowKept = 50'000;

using ByteRange = std::pair<std::uint64_t, std::uint64_t>;

// Decides, record by record, whether a walk away from a hit takes the next record: the counted records
// always, then those the window holds, until a record lies on the far side of it.
class ContextWalk {
 public:
  ContextWalk(std::uint32_t count, const std::optional<CaptureWindow>& window, WindowPlace beyond)
      : count_(count), window_(window), beyond_(beyond) {}
  bool wantsMore() const { return window_.has_value() || taken_ < count_; }
  bool needsTime() const { return window_.has_value(); }
  bool take(const RecordTime& time) {
    bool taken = taken_ < count_;
    if (window_) {
      const WindowPlace place = window_->place(time);
      if (place == beyond_) {
        window_.reset();
      } else if (place == WindowPlace::noTime) {
        if (++noTimeRun_ >= kMaxNoTimeRun)
          window_.reset();
        else
          taken = true;
      } else {
        noTimeRun_ = 0;
        taken = true;
      }
    }
    if (taken) ++taken_;
    return taken;
  }

 private:
  std::uint32_t count_;
  std::optional<CaptureWindow> window_;
  WindowPlace beyond_;
  std::uint32_t taken_ = 0;
  std::uint32_t noTimeRun_ = 0;
};

void mergeRanges(std::vector<ByteRange> found, std::vector<ByteRange>& into) {
  std::sort(found.begin(), found.end());
  for (const ByteRange& range : found) {
    if (!into.empty() && range.first <= into.back().second)
      into.back().second = std::max(into.back().second, range.second);
    else
      into.push_back(range);
  }
}

}  // namespace

bool EvidenceCaptureJob::captureHitContext(PlanEntry& entry, RecordFileReader& reader) {
  EvidenceCaptureSource& source = request_.sources[entry.source];
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  const auto& context = request_.manifest.context;
  const bool timeContext = context.timeBeforeMs > 0 || context.timeAfterMs > 0;
  const std::uint64_t searched = source.lengthAtCapture;
  std::sort(
      source.hits.begin(), source.hits.end(),
      [](const EvidenceCaptureHit& a, const EvidenceCaptureHit& b) { return a.recordStart < b.recordStart; });
  std::vector<ByteRange> found;
  bool cut = false;
  bool noTimeNoted = false;
  HitNotes hitNotes(listed.notes);
  for (EvidenceCaptureHit& hit : source.hits) {
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    if (hit.recordStart >= searched) {
      hitNotes.add(format(u"hit {} lies beyond the bytes searched - not captured", hit.resultIndex),
                   u"beyond the bytes searched - not captured");
      continue;
    }
    auto record = reader.recordAt(hit.recordStart);
    // A hit on a later piece of a record the limits cut starts that piece: framed back, the piece would
    // take the record's earlier lines instead.
    if (record && record->status == RecordSpanStatus::split && record->start < hit.recordStart)
      record = reader.recordFrom(hit.recordStart);
    if (!record) {
      const std::u16string error = errorText(record.error());
      hitNotes.add(format(u"the record of hit {} could not be read: {}", hit.resultIndex, error),
                   u"their records could not be read: " + error);
      continue;
    }
    std::optional<CaptureWindow> window;
    if (timeContext) {
      if (!recordTimeUtc(hit.time)) hit.time = reader.timeOf(record->text);
      window = CaptureWindow::around(hit.time, context.timeBeforeMs * kTicksPerMillisecond,
                                     context.timeAfterMs * kTicksPerMillisecond);
      if (!window && !noTimeNoted) {
        noTimeNoted = true;
        listed.notes.push_back(
            u"a hit has no date and time: its time context could not be placed (its record context was "
            u"kept)");
      }
    }
    std::uint64_t start = record->start;
    std::uint64_t end = std::min(record->end, searched);

    ContextWalk back(context.recordsBefore, window, WindowPlace::before);
    for (std::uint64_t steps = 1; back.wantsMore() && start > reader.dataStart(); ++steps) {
      if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
      if (steps > kMaxContextSteps || end - start > kMaxContextSpan) {
        cut = true;
        break;
      }
      // The record ending where the kept range starts, never past it: a record the limits cut is stepped
      // over piece by piece, so each step is one record as the range's forward framing counts them.
      auto previous = back.needsTime() ? reader.recordBefore(start) : reader.spanBefore(start);
      if (!previous || previous->start >= start) break;
      if (!back.take(back.needsTime() ? reader.timeOf(previous->text) : RecordTime{})) break;
      start = previous->start;
    }

    ContextWalk forth(context.recordsAfter, window, WindowPlace::after);
    for (std::uint64_t steps = 1; forth.wantsMore() && end < searched; ++steps) {
      if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
      if (steps > kMaxContextSteps || end - start > kMaxContextSpan) {
        cut = true;
        break;
      }
      // Counting needs no text; the window needs the record's time.
      auto next = forth.needsTime() ? reader.recordFrom(end) : reader.spanFrom(end);
      if (!next || next->end <= end) break;
      if (!forth.take(forth.needsTime() ? reader.timeOf(next->text) : RecordTime{})) break;
      end = std::min(next->end, searched);
    }
    if (end > start) found.emplace_back(start, end);
  }
  hitNotes.finish();
  if (cut) {
    std::u16string text = format(u"{}: a hit's context was cut at {} records or {} on one side", source.name,
                                 formatThousands(kMaxContextSteps), formatByteSize(kMaxContextSpan));
    // The first cut sources become completeness reasons by name, the rest by their count.
    if (cutTexts_.size() < kMaxCutTexts)
      cutTexts_.push_back(text);
    else
      ++moreCutSources_;
    request_.manifest.limitations.push_back(std::move(text));
  }
  mergeRanges(std::move(found), entry.ranges);
  return true;
}

void EvidenceCaptureJob::captureTimeWindow(PlanEntry& entry, RecordFileReader& reader) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  if (!window_.bounded()) {
    listed.state = u"unavailable";
    listed.notes.push_back(u"no time window: the hits have no date and time");
    return;
  }
  listed.from = *window_.utcFrom;
  listed.to = *window_.utcTo - 1;
  const std::uint64_t searched = source.lengthAtCapture;
  bool anyTime = false;

  // Bisection down to a region of a few blocks before the window starts.
  std::uint64_t low = reader.dataStart();
  std::uint64_t high = searched;
  for (int probes = 0; high > low && high - low > kBisectStop && probes < kMaxProbes && !cancelled();
       ++probes) {
    std::uint64_t position = low + (high - low) / 2;
    auto probe = reader.recordAt(position);
    if (!probe) break;
    const std::uint64_t probeStart = probe->start;
    RecordTime time = reader.timeOf(probe->text);
    for (int step = 0; !recordTimeUtc(time) && step < kMaxProbeSteps && probe->end > position; ++step) {
      position = probe->end;
      probe = reader.recordFrom(position);
      if (!probe) break;
      time = reader.timeOf(probe->text);
    }
    if (!probe || !recordTimeUtc(time)) break;
    anyTime = true;
    if (window_.place(time) == WindowPlace::before)
      low = probe->end;
    else
      high = probeStart;
  }

  std::optional<std::uint64_t> keptStart;
  std::uint64_t keptEnd = 0, scanned = 0, kept = 0;
  std::uint32_t noTimeRun = 0;
  bool outOfOrder = false;
  std::uint64_t position = std::min(low, searched == 0 ? 0 : searched - 1);
  if (auto first = reader.recordAt(position)) position = first->start;
  while (position < searched && !cancelled()) {
    if (scanned >= kMaxWindowScan || kept >= kMaxWindowKept) {
      listed.state = u"partial";
      listed.notes.push_back(format(u"the window holds more than {} records - the first ones were kept",
                                    formatThousands(kMaxWindowKept)));
      break;
    }
    ++scanned;
    // Framed on from the last record's end, as the hit's context is walked forward.
    auto record = reader.recordFrom(position);
    if (!record || record->end <= position) break;
    const RecordTime time = reader.timeOf(record->text);
    const WindowPlace place = window_.place(time);
    if (place != WindowPlace::noTime) anyTime = true;
    if (place == WindowPlace::after) break;
    if (place == WindowPlace::inside) {
      if (!keptStart) keptStart = record->start;
      keptEnd = std::min(record->end, searched);
      ++kept;
      noTimeRun = 0;
    } else if (place == WindowPlace::noTime) {
      if (keptStart && ++noTimeRun < kMaxNoTimeRun) {
        keptEnd = std::min(record->end, searched);
        ++kept;
      }
    } else if (keptStart) {
      outOfOrder = true;
    }
    position = record->end;
  }
  if (!anyTime) {
    listed.state = u"unavailable";
    listed.notes.push_back(u"the file's records have no date and time - the window could not be placed");
    return;
  }
  if (outOfOrder)
    listed.notes.push_back(
        u"the file's times are not in order: records written out of order inside the window were kept, "
        u"others "
        u"may be missing");
  if (keptStart)
    entry.ranges.emplace_back(*keptStart, keptEnd);
  else
    listed.notes.push_back(u"no record of the file falls in the window");
}

}  // namespace qv
