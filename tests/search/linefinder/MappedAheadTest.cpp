#include "search/linefinder/MappedAhead.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "search/linefinder/LineFinder.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

constexpr std::uint64_t kLogBytes = 12 << 20;

// Lines of a log, one in 97 naming the needle in mixed case; a stretch of CR LF lines and a lone CR, so
// that the counts cross both kinds of line end.
std::string mixedLog() {
  std::string log;
  for (std::uint64_t line = 0; log.size() < kLogBytes; ++line) {
    log += "2027-01-01 12:00:" + std::to_string(line % 60) + " INFO worker " + std::to_string(line % 13);
    if (line % 97 == 5) log += line % 2 == 0 ? " saw a QuOkKa" : " saw a quokka";
    log += line / 1000 % 7 == 3 ? "\r\n" : line % 5001 == 17 ? "\r" : "\n";
  }
  return log;
}

std::vector<std::uint64_t> hitsOf(std::string text, std::string_view needle) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::uint64_t> hits;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    hits.push_back(at);
  return hits;
}

// Whether this process maps the file at `path` now.
bool mapsFile(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0) {
      return true;
    }
  }
  return false;
}

struct Walked {
  std::vector<std::uint64_t> hits;
  std::uint64_t lines = 0;
  std::string end;
  bool mappedAtFirstHit = false;
};

// A forward search without wrap for "quokka" ignoring case, continued after each match, on a thread of
// its own (so that it starts with no costs timed, and maps its first step); `afterFirstHit` runs there.
Walked walk(ByteSource& source, std::uint64_t size, const std::string& path,
            const std::function<void()>& afterFirstHit = {}) {
  Walked walked;
  std::thread([&] {
    LineFinder::Params params;
    params.query.text = u"quokka";
    params.query.wrap = false;
    params.end = size;
    LineFinder finder(source, params);
    finder.prepare();
    for (;;) {
      const FinderState state = finder.step(1 << 20);
      if (state == FinderState::ready) continue;
      if (state != FinderState::found) {
        walked.lines = finder.linesTested();
        walked.end = state == FinderState::exhausted ? "exhausted" : "failed: " + toUtf8(finder.errorText());
        return;
      }
      walked.hits.push_back(finder.matchBegin());
      if (walked.hits.size() == 1) {
        walked.mappedAtFirstHit = mapsFile(path);
        if (afterFirstHit) afterFirstHit();
      }
      finder.continueAfterMatch();
    }
  }).join();
  return walked;
}

// A search over a file in the page cache maps its first step's pages, and finds and counts what a search
// reading the same bytes finds and counts.
TEST(MappedAheadTest, ASearchFromAMapFindsAndCountsWhatAReadFinds) {
  test::TempFolder folder;
  const std::string log = mixedLog();
  const std::string path = folder.write("mapped.log", log);
  auto file = FileSource::open(folder.wide("mapped.log")).value();
  ASSERT_GE(file->mappableHandle(), 0);
  const Walked mapped = walk(*file, log.size(), path);
  test::MemorySource memory(log);
  const Walked read = walk(memory, log.size(), path);

  EXPECT_TRUE(mapped.mappedAtFirstHit);
  EXPECT_EQ(mapped.end, "exhausted");
  EXPECT_EQ(mapped.hits, hitsOf(log, "quokka"));
  EXPECT_EQ(mapped.hits, read.hits);
  EXPECT_EQ(mapped.lines, read.lines);
  EXPECT_FALSE(mapsFile(path)) << "the map goes with the search";
}

// A file cut while its pages are mapped ends the search as a cut under a read does, with no match past
// the cut, though nothing is read after the map: cut in its middle (the pages after the cut fault), or
// inside its last page (nothing faults, and the file's size shows it).
TEST(MappedAheadTest, AFileCutUnderTheMapEndsTheSearchAsChanged) {
  const std::string log = mixedLog().substr(0, MappedAhead::kStepBytes);
  for (const std::uint64_t cut : {std::uint64_t{2} << 20, MappedAhead::kStepBytes - 2}) {
    SCOPED_TRACE(cut);
    test::TempFolder folder;
    const std::string path = folder.write("cut.log", log);
    auto file = FileSource::open(folder.wide("cut.log")).value();
    const Walked walked = walk(*file, log.size(), path, [&] { ASSERT_EQ(::truncate(path.c_str(), cut), 0); });
    EXPECT_TRUE(walked.mappedAtFirstHit);
    EXPECT_EQ(walked.end, "failed: The file changed while searching");
    ASSERT_FALSE(walked.hits.empty());
    EXPECT_LT(walked.hits.back(), cut);
  }
}

// A scan's slices run on whichever thread of the pool is free: a step begun on one thread and ended on
// another is not timed there (their clocks are their own), so the other thread, which timed nothing, maps
// its first step as a thread new to the cache does.
TEST(MappedAheadTest, AStepEndedOnAnotherThreadIsNotTimedThere) {
  test::TempFolder folder;
  const std::string log = mixedLog();
  const std::string path = folder.write("moved.log", log);
  auto file = FileSource::open(folder.wide("moved.log")).value();
  LineFinder::Params params;
  params.query.text = u"quokka";
  params.query.wrap = false;
  params.end = log.size();
  LineFinder finder(*file, params);
  const auto toNextHit = [&] {
    while (finder.step(1 << 20) == FinderState::ready) {
    }
    return finder.state();
  };
  // Both threads live on, as a pool's do: a thread's id is its own only while it lives.
  std::atomic<int> phase{0};
  std::thread first([&] {
    finder.prepare();
    // A thread that has run a while, so that its clock is ahead of the next one's.
    volatile std::uint64_t spin = 0;
    for (int i = 0; i < 20'000'000; ++i) spin = spin + (static_cast<std::uint64_t>(i) ^ spin);
    EXPECT_EQ(toNextHit(), FinderState::found);
    phase = 1;
    while (phase != 2) std::this_thread::yield();
  });
  std::thread second([&] {
    while (phase != 1) std::this_thread::yield();
    bool mappedPastTheFirstStep = false;
    while (finder.continueAfterMatch() == FinderState::ready && toNextHit() == FinderState::found) {
      if (finder.matchBegin() > MappedAhead::kStepBytes + (64 << 10)) {
        mappedPastTheFirstStep = mapsFile(path);
        break;
      }
    }
    EXPECT_TRUE(mappedPastTheFirstStep);
    phase = 2;
  });
  first.join();
  second.join();
}

}  // namespace
}  // namespace qv
