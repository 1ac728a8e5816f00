#pragma once
// How one open log follows rotation, as AI clients are told: the logical log, its current generation,
// whether the tab shows it, and for a dated series its state, mode, pattern and last switch. Written by
// the source description as the "rotation" object.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct SeriesInfo {
  std::u16string state;  // the dated series' state name; "following" or "off" for a numbered history
  bool following = false;
  bool thisFileIsPrevious = false;  // written as "thisFile": "previous", else "live"
  std::u16string seriesMode;        // "auto", "on" or "off"
  std::u16string pattern;
  bool patternChosen = false;
  std::u16string activePath;
  std::u16string previousPath;
  std::u16string newerPath;
  std::u16string parsedTimestamp;
  std::uint32_t historyKept = 0;
  std::uint32_t switches = 0;
  std::int64_t lastSwitch = 0;  // 100-ns ticks since 1601; 0 none
  std::u16string reason;
  std::u16string historyKind;  // "dated" or "numbered"
  bool followsRotation = false;
  std::u16string logicalSource;
  std::u16string currentGeneration;
  bool thisIsCurrentGeneration = true;
  bool pinnedGeneration = false;
  std::uint32_t depth = 0;
  std::uint32_t generationsKnown = 0;
  std::vector<std::u16string> previousGenerations;  // newest first, at most `depth`
};

}  // namespace qv
