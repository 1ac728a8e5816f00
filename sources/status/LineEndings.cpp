/*
 * Counts line ends by kind in one pass over each sample and turns the totals into a label; the
 * samples are scanned separately, so a CR ending the head is never paired with the tail's first
 * unit.
 */
#include "sources/status/LineEndings.h"

namespace qv {

void countLineEndings(std::u16string_view sample, LineEndingCounts& counts) {
  for (std::size_t i = 0; i < sample.size(); ++i) {
    if (sample[i] == u'\n') {
      ++counts.lf;
    } else if (sample[i] == u'\r') {
      if (i + 1 == sample.size()) break;
      if (sample[i + 1] == u'\n') {
        ++counts.crlf;
        // Steps over the LF of the pair, which would otherwise count again as a lone LF.
        ++i;
      } else {
        ++counts.cr;
      }
    }
  }
}

std::u16string_view lineEndingLabel(const LineEndingCounts& counts) {
  const int kinds = (counts.crlf > 0) + (counts.lf > 0) + (counts.cr > 0);
  if (kinds == 0) return {};
  if (kinds > 1) return u"Mixed";
  if (counts.crlf > 0) return u"CRLF";
  return counts.lf > 0 ? u"LF" : u"CR";
}

std::u16string_view lineEndingLabelOf(std::u16string_view head, std::u16string_view tail) {
  LineEndingCounts counts;
  countLineEndings(head, counts);
  countLineEndings(tail, counts);
  return lineEndingLabel(counts);
}

}  // namespace qv
