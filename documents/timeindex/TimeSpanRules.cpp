#include "documents/timeindex/TimeSpanRules.h"

#include <algorithm>

#include "documents/timeindex/TimeJob.h"

namespace qv {

namespace {

// A job that ended this long ago still vouches for the end it read up to.
constexpr auto kFinishedJobHolds = std::chrono::seconds(3);
// A job that could not start is tried again at most this often.
constexpr auto kRestartPause = std::chrono::seconds(1);

bool jobRunning(const TimeSpanInputs& in) {
  return in.job != nullptr && !in.job->state().done && in.job->generation() == in.generation &&
         in.job->formatRevision() == in.formatRevision;
}

bool indexComplete(const TimeSpanInputs& in) {
  if (in.summary.valid && in.summary.end >= in.dataEnd) return true;
  // Data beyond what that job read (a followed file grew) is not covered, however recent the job.
  return in.finishedEnd && in.dataEnd <= *in.finishedEnd && in.now - in.finishedAt < kFinishedJobHolds &&
         in.summary.end >= *in.finishedEnd;
}

}  // namespace

TimeSpanDecision decideTimeSpan(const TimeSpanInputs& in) {
  TimeSpanDecision out;
  out.span.summary = in.summary;
  if (in.plainText) {
    out.span.state = TimeSpanState::noTimes;
    return out;
  }
  const bool running = jobRunning(in);
  const bool complete = indexComplete(in);
  if (in.startIfNeeded && !complete && !running) {
    const bool wanted =
        in.timesWanted || in.dataEnd - std::min(in.dataStart, in.dataEnd) <= in.timeIndexLimit;
    // A job that read to its end and found the file grown since goes on at once; only a start that
    // failed waits for the pause.
    const bool grown =
        in.job != nullptr && in.job->state().done && in.finishedEnd && *in.finishedEnd < in.dataEnd;
    const bool rested = grown || !in.lastStartAt || in.now - *in.lastStartAt >= kRestartPause;
    out.startJob = wanted && rested;
  }
  if (complete) {
    const bool dated = in.summary.range.countUtc != 0 || in.summary.range.countLocal != 0;
    out.span.state = dated ? TimeSpanState::complete : TimeSpanState::noTimes;
  } else if (running || out.startJob) {
    out.span.state = TimeSpanState::reading;
    out.span.progress = running ? in.job->progress() : 0.0;
  } else {
    const bool partly = in.summary.valid && in.summary.end > in.dataStart;
    out.span.state = partly ? TimeSpanState::partial : TimeSpanState::notRead;
  }
  return out;
}

}  // namespace qv
