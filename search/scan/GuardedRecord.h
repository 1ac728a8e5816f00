#pragma once
// The masked parts of the line a scan tests for an AI client's search, judged with the line's record:
// from the first line that may open a secret over the lines after it (see
// SearchHitGuard::mayOpenLaterSecret), the record's lines are held and masked as one text, so that a
// key file's body or a YAML block scalar's lines are masked on their own lines as the client sees them.
// A record without such a line costs what its lines alone cost.
//
// A scan that tests each line as it reads it asks `ranges` for the line last added: the line is judged
// with the record up to it. A scan that holds a group of the record's lines (a record-scope search)
// adds them all first and asks `groupRanges` for each: the held text is then masked once for the group,
// and each line takes its part of it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/scan/SearchHitGuard.h"

namespace qv::scan {

class GuardedRecord {
 public:
  // A new record begins with the next line, which also begins a new group.
  void startRecord();
  // The lines added from now on form a new group of the same record.
  void startGroup() { group_.clear(); }
  // The record's next line (`restOfLine`: the rest of a line cut at the line limit, which goes on the
  // line before). `line` is read until the group's end; `limit` is the most units of a record held,
  // past which its lines are masked whole.
  void addLine(const SearchHitGuard& guard, std::u16string_view line, bool restOfLine, std::size_t limit);
  // The record's lines before could not be read: the lines added from now on are masked whole.
  void maskWhole() { over_ = true; }
  // The masked parts of the line last added, in its own offsets.
  const SearchHitGuard::Ranges& ranges(const SearchHitGuard& guard);
  bool hides(const SearchHitGuard& guard, std::size_t begin, std::size_t end) {
    return SearchHitGuard::touches(ranges(guard), begin, end);
  }
  // The masked parts of `text` found by the caller: kept as those of the held text when it is the same.
  void adoptHeldRanges(std::u16string_view text, const SearchHitGuard::Ranges& ranges);
  // The masked parts of the group's line `index` (from 0, in the order added), in its own offsets.
  const SearchHitGuard::Ranges& groupRanges(const SearchHitGuard& guard, std::size_t index);

 private:
  enum class Kind { alone, held, whole };
  struct Line {
    std::u16string_view text;
    Kind kind = Kind::alone;
    std::size_t begin = 0;  // a held line's place in `held_`
    std::size_t end = 0;
    bool known = false;
    SearchHitGuard::Ranges ranges;
  };

  // The masked parts of the whole held text, found once for the text as it stands.
  const SearchHitGuard::Ranges& heldRanges(const SearchHitGuard& guard);
  void settleHeldLines(const SearchHitGuard& guard);
  static void project(const SearchHitGuard::Ranges& ranges, std::size_t begin, std::size_t end,
                      SearchHitGuard::Ranges& line);

  std::u16string held_;  // the record from the line that opened a secret on
  std::u16string_view line_;
  std::size_t lineBegin_ = 0;  // the line's place in `held_`
  bool holding_ = false;
  bool over_ = false;  // the record grew past the limit
  bool known_ = false;
  SearchHitGuard::Ranges ranges_;
  std::vector<Line> group_;
  SearchHitGuard::Ranges heldRanges_;
  std::size_t heldMasked_ = SIZE_MAX;  // the size of `held_` when `heldRanges_` were found
};

}  // namespace qv::scan
