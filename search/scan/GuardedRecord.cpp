/*
 * Finds the ranges to mask in the lines of a record when a secret may run over several of them.
 * Lines are judged alone until one may open a later secret; from there they are joined into one
 * held text, which the guard judges whole, and its ranges are cut back to single lines. Once the
 * held text would pass the limit, the line at hand and those after it are masked whole. Ranges are
 * worked out on request and cached, and startRecord must run before the first line of each record.
 */
#include "search/scan/GuardedRecord.h"

#include <algorithm>
#include <cstdint>

namespace qv::scan {

void GuardedRecord::startRecord() {
  held_.clear();
  holding_ = false;
  over_ = false;
  known_ = false;
  group_.clear();
  // No text reaches this size, so the value marks the held ranges as not worked out. Zero would
  // not do, as it matches an empty held text.
  heldMasked_ = SIZE_MAX;
}

void GuardedRecord::addLine(const SearchHitGuard& guard, std::u16string_view line, bool restOfLine,
                            std::size_t limit) {
  known_ = false;
  line_ = line;
  Line& entry = group_.emplace_back();
  entry.text = line;
  entry.kind = Kind::whole;
  if (over_) return;
  entry.kind = Kind::alone;
  if (!holding_ && !guard.mayOpenLaterSecret(line)) return;
  if (!holding_) {
    holding_ = true;
    held_.clear();
  } else if (!restOfLine) {
    held_ += u'\n';
  }
  if (held_.size() + line.size() > limit) {
    // Masked whole rather than judged without the line that opened the secret; the group's lines
    // before keep what the held text masked of them.
    settleHeldLines(guard);
    over_ = true;
    held_.clear();
    group_.back().kind = Kind::whole;
    return;
  }
  lineBegin_ = held_.size();
  held_ += line;
  group_.back().kind = Kind::held;
  group_.back().begin = lineBegin_;
  group_.back().end = held_.size();
}

const SearchHitGuard::Ranges& GuardedRecord::ranges(const SearchHitGuard& guard) {
  if (known_) return ranges_;
  known_ = true;
  if (over_) {
    // At least one unit wide, so an empty line still gets the range 0 to 1 and counts as masked.
    ranges_.assign(1, {0, std::max<std::size_t>(line_.size(), 1)});
  } else if (holding_) {
    project(heldRanges(guard), lineBegin_, held_.size(), ranges_);
  } else {
    guard.maskedRanges(line_, ranges_);
  }
  return ranges_;
}

const SearchHitGuard::Ranges& GuardedRecord::groupRanges(const SearchHitGuard& guard, std::size_t index) {
  Line& line = group_[index];
  if (line.known) return line.ranges;
  // The first answer is kept. For a held line it rests on the text joined so far, so ask once the
  // lines that may complete its secret are added.
  line.known = true;
  switch (line.kind) {
    case Kind::whole:
      line.ranges.assign(1, {0, std::max<std::size_t>(line.text.size(), 1)});
      break;
    case Kind::alone:
      guard.maskedRanges(line.text, line.ranges);
      break;
    case Kind::held:
      project(heldRanges(guard), line.begin, line.end, line.ranges);
      break;
  }
  return line.ranges;
}

const SearchHitGuard::Ranges& GuardedRecord::heldRanges(const SearchHitGuard& guard) {
  // Within a record the held text only grows until it is given up, so its size alone tells whether
  // the cached ranges still fit.
  if (heldMasked_ != held_.size()) {
    guard.maskedRanges(held_, heldRanges_);
    heldMasked_ = held_.size();
  }
  return heldRanges_;
}

// Takes over ranges the caller already has for the same held text, which spares a second run of
// the guard. Ranges for any other text are ignored.
void GuardedRecord::adoptHeldRanges(std::u16string_view text, const SearchHitGuard::Ranges& ranges) {
  if (!holding_ || over_ || text != held_) return;
  heldRanges_ = ranges;
  heldMasked_ = held_.size();
}

void GuardedRecord::settleHeldLines(const SearchHitGuard& guard) {
  for (std::size_t i = 0; i < group_.size(); ++i)
    if (group_[i].kind == Kind::held) groupRanges(guard, i);
  heldMasked_ = SIZE_MAX;
}

// Clips ranges of the held text to one line and counts them from its start. For a line from 10 to
// 20, the range 5 to 12 becomes 0 to 2, and 20 to 25 gives nothing, because ends are exclusive.
void GuardedRecord::project(const SearchHitGuard::Ranges& ranges, std::size_t begin, std::size_t end,
                            SearchHitGuard::Ranges& line) {
  line.clear();
  for (const auto& [from, to] : ranges) {
    const std::size_t first = std::max(from, begin);
    const std::size_t last = std::min(to, end);
    if (first < last) line.emplace_back(first - begin, last - begin);
  }
}

}  // namespace qv::scan
