#pragma once
// Follows dated file series: for every file a tab or a monitor follows, lists the file's folder in the
// background, has the names analysed, and decides whether the file is part of a dated series, which
// file is the newest (the series' LIVE file) and whether the followed file moves on to it. A newer file
// queues a switch, which the window applies and then confirms with moveLive. Keeps each series' state,
// reasons and counters, queues notes for the application log, and retries a next file that cannot be
// opened yet with growing waits.
//
// Lives on one thread (the window's). Only a scan's listing and analysis run on the executor; a finished
// scan calls the notification function, which must only post a message to that thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/records/MonitoredSource.h"
#include "series/evidence/SeriesVerdict.h"
#include "series/patterns/NamePattern.h"
#include "series/tracker/SeriesSwitch.h"

namespace qv {

class TaskExecutor;

class FileSeriesTracker {
 public:
  // Lists the names of `folder` that match `wildcard`, handing each to the callback until it answers
  // false or the flag is set; 0, or the errno of a listing that failed.
  using Lister = std::function<std::uint32_t(std::u16string_view folder, std::u16string_view wildcard,
                                             const std::function<bool(std::u16string_view)>& name,
                                             const std::atomic<bool>* cancelled)>;

  struct Options {
    bool followAutomatically = true;
    std::function<std::int32_t()> today;  // local date, days since 1970-01-01; default from `clock`
    std::function<std::int64_t()> clock;  // 100-ns ticks since 1601 (UTC); default the system clock
    std::function<std::int64_t()> steadyNanoseconds;  // retry times; default the steady clock
    Lister lister;                                    // default listMatching
  };

  // The per-file choice of dated rotation.
  struct Choice {
    SeriesMode mode = SeriesMode::Auto;
    std::optional<NamePattern> chosenPattern;
    std::optional<std::uint32_t> historyDepth;
    friend bool operator==(const Choice&, const Choice&) = default;
  };

  enum class SeriesState : std::uint8_t {
    Detecting = 0,
    NotASeries = 1,
    Off = 2,
    Ambiguous = 3,
    Following = 4,
    Behind = 5,
    Switching = 6,
    Unreachable = 7,
  };

  struct Scan {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::u16string folder;
    std::u16string fileName;
    std::optional<NamePattern> chosenPattern;
    std::int32_t dayLimit = 0;
    Lister lister;
    SeriesVerdict verdict;
    std::uint32_t listError = 0;
    std::uint64_t namesListed = 0;
    double elapsedMilliseconds = 0;

    void run();
  };

  struct Series {
    SeriesState state = SeriesState::Detecting;
    std::u16string folder;
    std::u16string livePath;
    SeriesMode mode = SeriesMode::Auto;
    std::optional<NamePattern> chosenPattern;
    std::optional<std::uint32_t> historyDepth;
    std::optional<NamePattern> pattern;
    NameValues liveValues;
    std::uint8_t certainty = 0;
    bool confirmedByFolder = false;
    std::uint32_t matchingNames = 0;
    std::vector<NamePattern> readings;
    std::u16string why;
    std::optional<std::u16string> nextPath;
    std::optional<std::u16string> aheadName;
    std::uint32_t sameValueNames = 0;
    std::u16string previousPath;
    std::int64_t lastSwitch = 0;
    std::uint32_t switches = 0;
    std::uint32_t openFailures = 0;
    std::uint64_t scans = 0;
    std::uint64_t namesListed = 0;
    double scanMilliseconds = 0;
    bool keepFollowing = false;
    bool accepted = false;
    std::shared_ptr<Scan> scan;
    bool rescanPending = false;
    std::optional<SeriesSwitch> pendingSwitch;
    std::int64_t retryAt = 0;
    std::optional<std::u16string> aheadReported;
    SeriesVerdict::Outcome lastOutcome = SeriesVerdict::Outcome::NoReading;
  };

  struct Note {
    std::uint32_t seriesId = 0;
    std::u16string text;
    std::uint8_t level = 0;  // 0 information, 1 warning
  };

  // Without an executor every scan runs at once on the calling thread.
  FileSeriesTracker(TaskExecutor* executor, std::function<void()> notify, Options options);
  ~FileSeriesTracker();
  FileSeriesTracker(const FileSeriesTracker&) = delete;
  FileSeriesTracker& operator=(const FileSeriesTracker&) = delete;

  // The local date the next scans take as today (a clock the tests set).
  void setToday(std::function<std::int32_t()> today) { options_.today = std::move(today); }

  std::uint32_t addSeries(std::u16string_view path, const Choice& choice, bool keepFollowing);
  void requestScan(std::uint32_t id);
  void setSeriesChoice(std::uint32_t id, const Choice& choice);
  void setFollowAutomatically(bool on);
  void remove(std::uint32_t id);
  void stop();
  std::vector<SeriesSwitch> collectSwitches();
  std::vector<Note> takeNotes();
  void pollRetries();
  void moveLive(std::uint32_t id, std::u16string_view path);
  // `error` is the errno of the failed open; ENOENT and ENOTDIR mean the next file has gone.
  void retryOpen(std::uint32_t id, std::uint32_t error);
  const Series* findSeries(std::uint32_t id) const;
  const std::map<std::uint32_t, Series>& series() const { return series_; }
  // Whether a scan of some series is running or waits to be collected.
  bool scanOutstanding() const;

 private:
  void startScan(Series& series);
  void applyScan(std::uint32_t id, Series& series, const Scan& scan);
  void follow(std::uint32_t id, Series& series);
  void note(std::uint32_t id, std::u16string text, std::uint8_t level);

  TaskExecutor* executor_;
  std::function<void()> notify_;
  Options options_;
  std::map<std::uint32_t, Series> series_;
  std::uint32_t nextId_ = 1;
  std::vector<SeriesSwitch> switches_;
  std::vector<Note> notes_;
  bool stopping_ = false;
};

// "detecting", "notASeries", "off", "ambiguous", "following", "behind", "switching", "unreachable".
std::u16string_view seriesStateName(FileSeriesTracker::SeriesState state);
// "auto", "on", "off".
std::u16string_view seriesModeName(SeriesMode mode);
// The listing wildcard of a scan: with a chosen pattern its wildcard text (empty when the name does not
// fit it); else the name with everything from its first digit to its last replaced by one "*".
std::u16string seriesScanWildcard(std::u16string_view fileName, const std::optional<NamePattern>& chosen);

}  // namespace qv
