#include "search/scan/GuardedRecord.h"

#include <algorithm>

namespace qv::scan {

void GuardedRecord::startRecord() {
  held_.clear();
  holding_ = false;
  over_ = false;
  known_ = false;
}

void GuardedRecord::addLine(const SearchHitGuard& guard, std::u16string_view line, bool restOfLine,
                            std::size_t limit) {
  known_ = false;
  line_ = line;
  if (over_) return;
  if (!holding_ && !guard.mayOpenLaterSecret(line)) return;
  if (!holding_) {
    holding_ = true;
    held_.clear();
  } else if (!restOfLine) {
    held_ += u'\n';
  }
  if (held_.size() + line.size() > limit) {
    // Masked whole rather than judged without the line that opened the secret.
    over_ = true;
    held_.clear();
    return;
  }
  lineBegin_ = held_.size();
  held_ += line;
}

const SearchHitGuard::Ranges& GuardedRecord::ranges(const SearchHitGuard& guard) {
  if (known_) return ranges_;
  known_ = true;
  if (over_) {
    ranges_.assign(1, {0, std::max<std::size_t>(line_.size(), 1)});
  } else if (holding_) {
    guard.maskedLineRanges(held_, lineBegin_, held_.size(), ranges_);
  } else {
    guard.maskedRanges(line_, ranges_);
  }
  return ranges_;
}

}  // namespace qv::scan
