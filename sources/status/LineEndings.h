#pragma once
// The line-ending label of a document, counted in the decoded head and tail samples of its file.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

struct LineEndingCounts {
  std::uint64_t crlf = 0;
  std::uint64_t lf = 0;
  std::uint64_t cr = 0;
};

// CR LF counts once as CRLF; a lone CR as CR, except a CR that ends the sample (its LF may follow in the
// bytes not sampled); an LF without CR as LF. Adds to `counts`.
void countLineEndings(std::u16string_view sample, LineEndingCounts& counts);

// Empty when nothing was counted, "Mixed" for two or three kinds, else "CRLF", "LF" or "CR".
std::u16string_view lineEndingLabel(const LineEndingCounts& counts);

// Both samples counted together.
std::u16string_view lineEndingLabelOf(std::u16string_view head, std::u16string_view tail);

}  // namespace qv
