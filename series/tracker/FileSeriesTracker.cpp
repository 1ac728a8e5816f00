/*
 * Follows logs that start a new dated file from time to time, by listing their folders and telling
 * the caller when to move on. A scan lists one folder as a task and writes only to its own Scan
 * object; collectSwitches() later applies the finished result to the series and hands out the
 * switches it led to. The caller opens the new file and reports back with moveLive() on success or
 * retryOpen() on failure, and pollRetries() offers a failed switch again. No lock guards the
 * series, so everything but the scan task belongs on one thread.
 */
#include "series/tracker/FileSeriesTracker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CharClass.h"
#include "core/text/paths/PathText.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "series/patterns/NameDigits.h"
#include "series/rotation/RotationHistory.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

constexpr std::int32_t kSeriesDaysAhead = 2;
constexpr std::int64_t kSeriesMaxRetryWaitMs = 10'000;

// struct tm counts years from 1900 and months from 0, hence the two additions. A time that cannot
// be converted gives 0.
std::int32_t localDayOf(std::int64_t utcTicks) {
  const std::time_t seconds = static_cast<std::time_t>((utcTicks - kTicksTo1970) / kTicksPerSecond);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return civilDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday).value_or(0);
}

std::uint32_t listWithScanner(std::u16string_view folder, std::u16string_view wildcard,
                              const std::function<bool(std::u16string_view)>& name,
                              const std::atomic<bool>* cancelled) {
  const auto listed = listMatching(
      folder, wildcard, [&](const FileEntry& entry) { return name(entry.name); }, cancelled);
  if (listed) return 0;
  // A failure that carries no code is reported as EIO, because 0 would be taken for success.
  return listed.error().code != 0 ? listed.error().code : static_cast<std::uint32_t>(EIO);
}

// A name that does not fully match gives default values.
NameValues valuesOfName(const NamePattern& pattern, std::u16string_view path) {
  const NameMatch match = pattern.match(fileNameOfPath(path));
  if (match.status != NameMatch::Status::Match) return {};
  return {match.day, match.secondOfDay, match.counter};
}

// A share that went away is told apart from a folder that refuses its listing.
std::u16string listingReason(std::uint32_t code) {
  if (isNetworkError(code)) return u"the share does not answer";
  return format(u"error {}", code);
}

std::u16string unreachableWhy(std::uint32_t code) {
  if (isNetworkError(code)) return u"the folder's share cannot be reached";
  return format(u"the folder cannot be listed (error {})", code);
}

}  // namespace

std::u16string_view seriesStateName(FileSeriesTracker::SeriesState state) {
  using S = FileSeriesTracker::SeriesState;
  switch (state) {
    case S::Detecting:
      return u"detecting";
    case S::NotASeries:
      return u"notASeries";
    case S::Off:
      return u"off";
    case S::Ambiguous:
      return u"ambiguous";
    case S::Following:
      return u"following";
    case S::Behind:
      return u"behind";
    case S::Switching:
      return u"switching";
    case S::Unreachable:
      return u"unreachable";
  }
  return u"detecting";
}

std::u16string_view seriesModeName(SeriesMode mode) {
  switch (mode) {
    case SeriesMode::On:
      return u"on";
    case SeriesMode::Off:
      return u"off";
    case SeriesMode::Auto:
      break;
  }
  return u"auto";
}

// The mask spans from the first digit to the last, so "app-2026-10-14.log" lists "app-*.log". A
// name without digits is its own mask. An empty result means the chosen pattern cannot fit this
// file, and the scan then skips the listing.
std::u16string seriesScanWildcard(std::u16string_view fileName, const std::optional<NamePattern>& chosen) {
  if (chosen) {
    if (chosen->match(fileName).status == NameMatch::Status::NoMatch) return {};
    return chosen->wildcardText();
  }
  const auto first = std::find_if(fileName.begin(), fileName.end(), isAsciiDigit);
  if (first == fileName.end()) return std::u16string(fileName);
  // base() of the reverse iterator points just behind the last digit, which is where the kept
  // ending starts.
  const auto last = std::find_if(fileName.rbegin(), fileName.rend(), isAsciiDigit).base();
  std::u16string mask(fileName.begin(), first);
  mask += u'*';
  mask.append(last, fileName.end());
  return mask;
}

// Runs on the executor's thread when there is one, and uses only fields of the Scan, which were
// copied in before the task was posted. The verdict is formed even after a failed listing, but
// applyScan() looks at listError first and then ignores it.
void FileSeriesTracker::Scan::run() {
  const auto started = std::chrono::steady_clock::now();
  SeriesEvidence evidence = chosenPattern ? SeriesEvidence::fromPattern(fileName, *chosenPattern)
                                          : SeriesEvidence::fromName(fileName);
  evidence.dateLimit = dayLimit;
  const std::u16string wildcard = seriesScanWildcard(fileName, chosenPattern);
  if (!wildcard.empty() && lister) {
    listError = lister(
        folder, wildcard,
        [&](std::u16string_view name) {
          evidence.addName(name);
          return true;
        },
        &cancelled);
  }
  verdict = analyseSeriesNames(evidence);
  namesListed = evidence.namesSeen;
  elapsedMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// Options left empty get the real clock, calendar and folder listing. The clock has to be settled
// before `today`, which keeps a copy of it; a caller that replaces only the clock thereby moves
// the day as well.
FileSeriesTracker::FileSeriesTracker(TaskExecutor* executor, std::function<void()> notify, Options options)
    : executor_(executor), notify_(std::move(notify)), options_(std::move(options)) {
  if (!options_.clock) options_.clock = [] { return preciseNow(); };
  if (!options_.today) options_.today = [clock = options_.clock] { return localDayOf(clock()); };
  if (!options_.steadyNanoseconds) options_.steadyNanoseconds = [] { return steadyNowNs(); };
  if (!options_.lister) options_.lister = listWithScanner;
}

FileSeriesTracker::~FileSeriesTracker() {
  stop();
}

// The first scan is started here, but its result takes effect only in a later collectSwitches().
std::uint32_t FileSeriesTracker::addSeries(std::u16string_view path, const Choice& choice,
                                           bool keepFollowing) {
  const std::uint32_t id = nextId_++;
  Series& series = series_[id];
  series.folder = folderOfLogPath(path);
  series.livePath = std::u16string(path);
  series.mode = choice.mode;
  series.chosenPattern = choice.chosenPattern;
  series.historyDepth = choice.historyDepth;
  series.keepFollowing = keepFollowing;
  startScan(series);
  return id;
}

// The task holds its own reference to the scan and a copy of the callback, not the tracker, so
// remove() can erase the series while it runs. A finished result that was not collected yet is
// dropped when a new scan takes its place.
void FileSeriesTracker::startScan(Series& series) {
  if (stopping_) return;
  auto scan = std::make_shared<Scan>();
  scan->folder = series.folder;
  scan->fileName = std::u16string(fileNameOfPath(series.livePath));
  scan->chosenPattern = series.chosenPattern;
  scan->dayLimit = options_.today() + kSeriesDaysAhead;
  scan->lister = options_.lister;
  series.scan = scan;
  series.rescanPending = false;
  auto task = [scan, notify = notify_] {
    if (!scan->cancelled.load()) scan->run();
    // The release store pairs with the acquire load in collectSwitches(), which makes the plain
    // result fields visible there. It comes before the notification so that a caller woken by it
    // finds the scan done, and it is set for a cancelled scan too.
    scan->done.store(true, std::memory_order_release);
    if (!scan->cancelled.load() && notify) notify();
    return false;
  };
  if (executor_ != nullptr) {
    executor_->post(std::move(task), "series scan");
  } else {
    // Without an executor the scan runs inside this call, and the callback can fire before
    // addSeries() has returned the id.
    task();
  }
}

std::vector<SeriesSwitch> FileSeriesTracker::collectSwitches() {
  for (auto& [id, series] : series_) {
    if (!series.scan || !series.scan->done.load(std::memory_order_acquire)) continue;
    // Taken out of the series first, so that startScan() below can put a new scan in its place.
    const std::shared_ptr<Scan> scan = std::move(series.scan);
    if (!scan->cancelled.load()) {
      // The verdict was formed for the old name, so it is discarded and the folder is scanned
      // again for the new one.
      if (fileNameOfPath(series.livePath) != scan->fileName) {
        series.rescanPending = true;  // the LIVE file moved while the scan ran
      } else {
        applyScan(id, series, *scan);
      }
    }
    if (series.rescanPending) startScan(series);
  }
  return std::exchange(switches_, {});
}

std::vector<FileSeriesTracker::Note> FileSeriesTracker::takeNotes() {
  return std::exchange(notes_, {});
}

// Takes over the result of one scan: a failed listing, or else the verdict's pattern and values,
// followed by the newest name. Notes are written on changes only, since the same finding can come
// back with each scan.
void FileSeriesTracker::applyScan(std::uint32_t id, Series& series, const Scan& scan) {
  ++series.scans;
  series.namesListed = scan.namesListed;
  series.scanMilliseconds = scan.elapsedMilliseconds;
  if (scan.listError != 0) {
    const std::u16string reason = listingReason(scan.listError);
    // Only the first failure in a row is noted. The early return leaves the pattern, the next path
    // and a pending switch as they were, so a folder that is away for a while does not undo the
    // decision.
    if (series.state != SeriesState::Unreachable) {
      note(id,
           format(u"Dated series in {}: the folder cannot be listed ({}) - following resumes when it answers",
                  series.folder, reason),
           1);
    }
    series.state = SeriesState::Unreachable;
    series.why = unreachableWhy(scan.listError);
    return;
  }
  // The old state is still in place here; follow() replaces it at the end.
  if (series.state == SeriesState::Unreachable)
    note(id, format(u"Dated series in {}: the folder answers again", series.folder), 0);
  const SeriesVerdict& verdict = scan.verdict;
  series.readings = verdict.alternatives;
  series.why = verdict.reason;
  series.aheadName = verdict.futureName;
  series.sameValueNames = verdict.sameValues;
  if (verdict.outcome == SeriesVerdict::Outcome::Decided) {
    // A series that is not followed yet changes its pattern without a note.
    if (verdict.pattern && series.pattern && *verdict.pattern != *series.pattern && series.accepted) {
      note(id,
           format(u"Dated series {}: the folder refines the pattern to {}", series.pattern->text(),
                  verdict.pattern->text()),
           0);
    }
    series.pattern = verdict.pattern;
    series.liveValues = verdict.values;
    series.certainty = verdict.certainty;
    series.confirmedByFolder = verdict.confirmedByFolder;
    series.matchingNames = verdict.matches;
  } else {
    series.pattern.reset();
    series.certainty = 0;
    series.confirmedByFolder = false;
    series.matchingNames = 0;
  }
  // Remembering the reported name gives one note per file instead of one per scan.
  if (verdict.futureName && verdict.futureName != series.aheadReported) {
    note(id,
         format(u"Dated series in {}: {} is dated more than {} days ahead - not followed", series.folder,
                *verdict.futureName, kSeriesDaysAhead),
         1);
    series.aheadReported = verdict.futureName;
  }
  if (verdict.outcome == SeriesVerdict::Outcome::Undecided &&
      series.lastOutcome != SeriesVerdict::Outcome::Undecided) {
    note(id,
         format(u"Dated series: {} is not followed automatically - {}", fileNameOfPath(series.livePath),
                verdict.reason),
         0);
  }
  series.lastOutcome = verdict.outcome;
  // Cleared first, so a verdict without a newer name, or one naming the LIVE file itself, leaves
  // nothing to switch to.
  series.nextPath.reset();
  if (verdict.newestName) {
    std::u16string candidate = joinPath(series.folder, *verdict.newestName);
    if (candidate != series.livePath) series.nextPath = std::move(candidate);
  }
  follow(id, series);
}

// Derives the state from the last verdict, the mode and the next path, in that order: an undecided
// series is never followed, and a mode that is off stops before any switch is queued.
void FileSeriesTracker::follow(std::uint32_t id, Series& series) {
  using Outcome = SeriesVerdict::Outcome;
  if (series.lastOutcome != Outcome::Decided) {
    series.state =
        series.lastOutcome == Outcome::NoReading ? SeriesState::NotASeries : SeriesState::Ambiguous;
    series.pendingSwitch.reset();
    return;
  }
  if (series.mode == SeriesMode::Off || (series.mode == SeriesMode::Auto && !options_.followAutomatically)) {
    series.state = SeriesState::Off;
    series.why = series.mode == SeriesMode::Off ? u"turned off for this file"
                                                : u"automatic following is off (Settings > Monitoring)";
    series.pendingSwitch.reset();
    return;
  }
  // Acceptance lasts once given. A file that is the newest of its series at this point is accepted
  // at once. An older one opened in Auto mode without keepFollowing stays Behind, so it is not
  // replaced by a newer file until a choice or moveLive() accepts it.
  if (!series.accepted) {
    series.accepted = series.keepFollowing || series.mode == SeriesMode::On || !series.nextPath;
    if (!series.accepted) {
      series.state = SeriesState::Behind;
      series.why = u"a newer file of the series exists - this one is not followed";
      return;
    }
  }
  const SeriesState before = series.state;
  if (series.nextPath) {
    series.state = SeriesState::Switching;
    SeriesSwitch next{id, series.livePath, *series.nextPath};
    if (series.pattern) {
      const NameValues values = valuesOfName(*series.pattern, *series.nextPath);
      next.day = values.day;
      next.secondOfDay = values.secondOfDay;
      next.counter = values.counter;
    }
    // A repeated scan that finds the same target neither queues the switch again nor resets its
    // failure count. Only a new target starts afresh.
    if (!series.pendingSwitch || series.pendingSwitch->toPath != *series.nextPath) {
      // Copied here before the move below empties `next`.
      series.pendingSwitch = next;
      series.openFailures = 0;
      switches_.push_back(std::move(next));
    }
    return;
  }
  series.state = SeriesState::Following;
  series.pendingSwitch.reset();
  // Coming from Switching needs no note.
  if (before != SeriesState::Following && before != SeriesState::Switching && series.pattern) {
    note(id,
         format(u"Following dated series {} in {} (LIVE: {})", series.pattern->text(), series.folder,
                fileNameOfPath(series.livePath)),
         0);
  }
}

// Call this once the new file is LIVE. The path may equal the present one; nothing is noted then,
// but the series still counts as accepted and the pending switch is cleared.
void FileSeriesTracker::moveLive(std::uint32_t id, std::u16string_view path) {
  const auto found = series_.find(id);
  if (found == series_.end()) return;
  Series& series = found->second;
  if (path != series.livePath) {
    series.previousPath = std::exchange(series.livePath, std::u16string(path));
    series.lastSwitch = options_.clock();
    ++series.switches;
    // Read with the pattern known so far; the scan requested below may replace both.
    if (series.pattern) series.liveValues = valuesOfName(*series.pattern, series.livePath);
    note(id,
         format(u"Dated series {}: LIVE moved from {} to {}",
                series.pattern ? series.pattern->text() : std::u16string(u"?"),
                fileNameOfPath(series.previousPath), fileNameOfPath(series.livePath)),
         0);
  }
  series.accepted = true;
  series.pendingSwitch.reset();
  series.openFailures = 0;
  series.nextPath.reset();
  series.state = SeriesState::Following;
  // Another file may have appeared meanwhile. A scan still running under the old name is followed
  // by a new one.
  requestScan(id);
}

// Does nothing without a pending switch, so a late report about a dropped one has no effect.
void FileSeriesTracker::retryOpen(std::uint32_t id, std::uint32_t error) {
  const auto found = series_.find(id);
  if (found == series_.end() || !found->second.pendingSwitch) return;
  Series& series = found->second;
  // The target is gone, so waiting for it is pointless; a new scan looks for the newest file
  // again.
  if (error == ENOENT || error == ENOTDIR) {
    series.pendingSwitch.reset();
    requestScan(id);
    return;
  }
  if (series.openFailures == 0) {
    note(id,
         format(u"Dated series: {} cannot be opened yet (error {}) - trying again",
                fileNameOfPath(series.pendingSwitch->toPath), error),
         1);
  }
  ++series.openFailures;
  // The wait doubles with each failure: 500 ms after the first, 1000 after the second, 8000 after
  // the fifth. From the sixth on, 16000 is cut to 10000. Capping the shift at 6 also keeps it from
  // overflowing after many failures.
  const std::uint32_t n = std::min<std::uint32_t>(series.openFailures, 6);
  const std::int64_t waitMs = std::min<std::int64_t>(250LL << n, kSeriesMaxRetryWaitMs);
  series.retryAt = options_.steadyNanoseconds() + waitMs * 1'000'000;
}

void FileSeriesTracker::pollRetries() {
  const std::int64_t now = options_.steadyNanoseconds();
  for (auto& [id, series] : series_) {
    // Zero failures means the switch was handed out and no failure was reported yet, so there is
    // nothing to repeat.
    if (!series.pendingSwitch || series.openFailures == 0 || now < series.retryAt) continue;
    // Pushed ahead so that polls made before the outcome is known do not queue the switch again;
    // retryOpen() then sets the real wait.
    series.retryAt = now + kSeriesMaxRetryWaitMs * 1'000'000;
    switches_.push_back(*series.pendingSwitch);
  }
}

// An unchanged choice returns early and costs no scan. Otherwise the new state shows only after
// the requested scan has been applied.
void FileSeriesTracker::setSeriesChoice(std::uint32_t id, const Choice& choice) {
  const auto found = series_.find(id);
  if (found == series_.end()) return;
  Series& series = found->second;
  if (series.mode == choice.mode && series.chosenPattern == choice.chosenPattern &&
      series.historyDepth == choice.historyDepth) {
    return;
  }
  const bool turnsOn = choice.mode == SeriesMode::On && series.mode != SeriesMode::On;
  const bool newPattern = choice.chosenPattern && series.chosenPattern != choice.chosenPattern;
  series.mode = choice.mode;
  series.chosenPattern = choice.chosenPattern;
  series.historyDepth = choice.historyDepth;
  // Turning the series on or choosing another pattern is a clear wish to follow, so it lifts the
  // Behind state. Acceptance is not taken back when the mode is turned off.
  if (turnsOn || newPattern) series.accepted = true;
  if (series.mode == SeriesMode::Off) {
    series.pendingSwitch.reset();
    series.nextPath.reset();
  }
  requestScan(id);
}

// At most one scan per series is under way. Requests that arrive meanwhile collapse into one
// further scan, which collectSwitches() starts.
void FileSeriesTracker::requestScan(std::uint32_t id) {
  const auto found = series_.find(id);
  if (found == series_.end()) return;
  Series& series = found->second;
  if (!series.scan || series.scan->done.load(std::memory_order_acquire)) {
    startScan(series);
  } else {
    series.rescanPending = true;
  }
}

void FileSeriesTracker::setFollowAutomatically(bool on) {
  if (options_.followAutomatically == on) return;
  options_.followAutomatically = on;
  for (auto& [id, series] : series_) {
    // Series set to On or Off do not depend on this option.
    if (series.mode == SeriesMode::Auto) requestScan(id);
  }
}

void FileSeriesTracker::remove(std::uint32_t id) {
  const auto found = series_.find(id);
  if (found == series_.end()) return;
  // The running task keeps the Scan alive through its own reference, sees the flag and leaves out
  // the notification.
  if (found->second.scan) found->second.scan->cancelled.store(true);
  series_.erase(found);
  // Otherwise the next collectSwitches() would return a switch for an id that no longer exists.
  std::erase_if(switches_, [id](const SeriesSwitch& next) { return next.seriesId == id; });
}

// Cancels without waiting for the tasks. From here on startScan() does nothing, and
// collectSwitches() drops the cancelled results.
void FileSeriesTracker::stop() {
  stopping_ = true;
  for (auto& [id, series] : series_) {
    if (series.scan) series.scan->cancelled.store(true);
  }
}

// The pointer leads into the tracker's own table and must not be used after remove() for that id.
const FileSeriesTracker::Series* FileSeriesTracker::findSeries(std::uint32_t id) const {
  const auto found = series_.find(id);
  return found == series_.end() ? nullptr : &found->second;
}

// Also true for a scan that is done but not collected yet, so it turns false only through
// collectSwitches() or remove().
bool FileSeriesTracker::scanOutstanding() const {
  return std::any_of(series_.begin(), series_.end(),
                     [](const auto& entry) { return entry.second.scan != nullptr; });
}

void FileSeriesTracker::note(std::uint32_t id, std::u16string text, std::uint8_t level) {
  notes_.push_back({id, std::move(text), level});
}

}  // namespace qv
