#pragma once
// A file of a folder scan handed to its lanes: what the job's thread learnt when it admitted it, and what
// the lane that searched it found, kept until the job's thread merges it in queue order.

#include <cstdint>
#include <string>

#include "search/filescan/ScanLane.h"
#include "search/folderscan/FolderScan.h"

namespace qv::scan {

struct FolderScan::BatchFile {
  enum class State : std::uint8_t { waiting, running, searched };
  // How far the lane came with a compressed log.
  enum class Reached : std::uint8_t { nothing, openFailed, headFailed, probed, searched };

  QueuedPath queued;
  bool stream = false;
  std::uint64_t slots = 0;       // the job's slots left when it was admitted: never fewer than at its merge
  State state = State::waiting;  // under the lanes' mutex, as is
  bool laneStarted = false;      // a lane took this compressed log

  // A plain file, opened and probed by its lane; `alone`: searched by the job's thread. With `reprobe`
  // the probe threw on the lane and the job's thread probes it again when its turn comes.
  ProbeAhead::Probed probed;
  bool alone = false;
  bool reprobe = false;
  bool open = false;  // counted against kBatchOpenFiles
  // Searched cleanly: its lane closed the source and kept its identity (`identity`) and its hits.
  bool closed = false;
  std::uint64_t hits = 0;  // counted against kBatchHits once it is closed

  // A compressed log. With `replay` the job's thread reads it again itself when its turn comes: its lane
  // found no reader place, stopped, threw, or met a regular expression over its limit.
  Reached reached = Reached::nothing;
  bool replay = false;
  ArchiveFailure failure = ArchiveFailure::None;
  Error error;
  SourceProbe probe;
  std::uint64_t head = 0;
  FileIdentity identity;
  ArchiveKind kind = ArchiveKind::None;  // `identity` also serves a closed plain file
  std::uint64_t decoded = 0;             // decoded bytes the lane took in, to charge to the budget
  std::uint64_t compressed = 0;          // compressed bytes read for them
  std::u16string message;                // the file scan's, when it failed

  ScanLane part;  // what its lane found, without a matcher of its own; hits name source 0
};

}  // namespace qv::scan
