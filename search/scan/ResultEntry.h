#pragma once
// One stored hit as pages, snapshots and analyses hand it out, with its texts looked up.

#include <cstdint>
#include <string>

#include "core/time/TimeValue.h"
#include "search/scan/Stored.h"

namespace qv {

class Storage;

struct ResultEntry {
  std::uint64_t index = 0;  // the hit's position among the session's stored hits
  std::int32_t source = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t lineStart = 0;
  std::uint64_t line = 0;  // from 1; 0 when the search did not number its source's lines
  std::uint64_t recordStart = 0;
  bool exact = true;
  std::uint64_t eventId = 0;
  std::uint64_t eventSeq = 0;
  std::uint8_t eventField = 0;
  std::uint32_t eventMatchBegin = 0;
  std::uint32_t eventMatchEnd = 0;
  RecordTime time;
  std::u16string text;
  std::u16string extraText;
  std::int32_t group = -1;
  std::uint8_t step = 0;

  // Every field of the hit, its texts from the storage's pools (none for an index outside them).
  static ResultEntry of(const scan::Stored& hit, std::uint64_t index, const Storage& storage);
  // Every field of the hit, without texts.
  static ResultEntry of(const scan::Stored& hit, std::uint64_t index);
};

}  // namespace qv
