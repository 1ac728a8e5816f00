#pragma once
// The tab readers' places are few, and a tab keeps its decoder only while it reads: when a reader of a
// tab finds no free place, the tab reader that has been idle the longest (and at least
// kIdleBeforeFreedMs) gives its place up and decodes again from its entry's start when next read.
// Readers still refused wait for their turn and try again.

#include <cstdint>

namespace qv {

class ArchiveEntrySource;

class IdleArchiveStreams {
 public:
  static constexpr std::int64_t kIdleBeforeFreedMs = 500;

  static void add(ArchiveEntrySource* source);
  static void remove(ArchiveEntrySource* source);
  // Frees the place of the longest idle reader other than `asking`; true when one was freed.
  static bool freeOne(const ArchiveEntrySource* asking);
};

}  // namespace qv
