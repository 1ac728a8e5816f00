#pragma once
// What an analysis may not group by or sum: a value that holds a secret of the row it was taken from (a
// key extracted from a password, a token read as a number). The analysis shows the guard each row before
// it takes the row's values; the tools that answer AI clients set one, the window's own analyses do not.

#include <string>
#include <string_view>

namespace qv {

struct ParsedRecord;

class AnalysisValueGuard {
 public:
  virtual ~AnalysisValueGuard() = default;
  // The row the next values come from: its text and, when the analysis parsed it, its record.
  virtual void beginRow(std::u16string_view text, const ParsedRecord* record) = 0;
  // Masks in `value` what holds a secret of the row; true when it did.
  virtual bool mask(std::u16string& value) = 0;
};

}  // namespace qv
