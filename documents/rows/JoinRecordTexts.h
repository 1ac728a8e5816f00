#pragma once
// The copy of the rows a document view shows, as one clipboard text.

#include <functional>
#include <string>
#include <vector>

#include "documents/rows/VisibleLine.h"

namespace qv {

using VisibleLineText = std::function<std::u16string(const VisibleLine&)>;
// The rows joined with CR LF, a continuation row appended without a break; a row that covers a byte
// range takes its text from `rangeText` when one is given.
std::u16string joinRecordTexts(const std::vector<VisibleLine>& lines, const VisibleLineText& rangeText = {});

}  // namespace qv
