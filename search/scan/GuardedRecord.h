#pragma once
// The masked parts of the line a scan tests for an AI client's search, judged with the line's record:
// from the first line that may open a secret over the lines after it (see
// SearchHitGuard::mayOpenLaterSecret), the record's lines are held and masked as one text, so that a
// key file's body or a YAML block scalar's lines are masked on their own lines as the client sees them.
// A record without such a line costs what its lines alone cost. Asked once per line.

#include <cstddef>
#include <string>
#include <string_view>

#include "search/scan/SearchHitGuard.h"

namespace qv::scan {

class GuardedRecord {
 public:
  // A new record begins with the next line.
  void startRecord();
  // The record's next line (`restOfLine`: the rest of a line cut at the line limit, which goes on the
  // line before). `line` is read until the next addLine; `limit` is the most units of a record held,
  // past which its lines are masked whole.
  void addLine(const SearchHitGuard& guard, std::u16string_view line, bool restOfLine, std::size_t limit);
  // The record's lines before could not be read: the lines added from now on are masked whole.
  void maskWhole() { over_ = true; }
  // The masked parts of the line last added, in its own offsets.
  const SearchHitGuard::Ranges& ranges(const SearchHitGuard& guard);
  bool hides(const SearchHitGuard& guard, std::size_t begin, std::size_t end) {
    return SearchHitGuard::touches(ranges(guard), begin, end);
  }

 private:
  std::u16string held_;  // the record from the line that opened a secret on
  std::u16string_view line_;
  std::size_t lineBegin_ = 0;  // the line's place in `held_`
  bool holding_ = false;
  bool over_ = false;  // the record grew past the limit
  bool known_ = false;
  SearchHitGuard::Ranges ranges_;
};

}  // namespace qv::scan
