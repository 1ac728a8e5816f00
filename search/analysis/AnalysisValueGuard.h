#pragma once
// What an analysis may not group by or sum: a value that holds a secret of the row it was taken from (a
// key extracted from a password, a token read as a number). The analysis shows the guard each row and
// takes the row's values from what the guard gives back, the row as the client sees it: no key, piece or
// number is computed from a masked byte, whatever its length. The tools that answer AI clients set one,
// the window's own analyses do not.

#include <string>
#include <string_view>

namespace qv {

struct ParsedRecord;

class AnalysisValueGuard {
 public:
  virtual ~AnalysisValueGuard() = default;
  // The row the next values come from: its text and, when the analysis parsed it, its record.
  virtual void beginRow(std::u16string_view text, const ParsedRecord* record) = 0;
  // The row begun, masked, and its record with masked values (none when none was given); valid until
  // the next beginRow.
  virtual std::u16string_view rowText() const = 0;
  virtual const ParsedRecord* rowRecord() const = 0;
  // Masks in `value` what holds a secret of the row; true when it did.
  virtual bool mask(std::u16string& value) = 0;
};

}  // namespace qv
