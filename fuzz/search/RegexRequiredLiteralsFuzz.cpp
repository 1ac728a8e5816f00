// The literals read from a regular expression for the byte prefilter: for an arbitrary pattern and line,
// a line the case-sensitive expression matches holds every one of them (else the prefilter would hide a
// match). Input: the pattern, a zero byte, the line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "search/matchers/TextMatcher.h"
#include "search/prefilter/RegexRequiredLiterals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string_view::npos || split > 200) return 0;
  qv::SearchQuery query;
  query.text = qv::utf8ToUtf16(input.substr(0, split));
  query.regex = true;
  query.matchCase = true;
  const std::vector<std::u16string> literals = qv::regexRequiredLiterals(query.text, 1);
  if (query.text.empty()) return 0;
  auto matcher = qv::makeTextMatcher(query);
  if (!matcher) return 0;
  const std::u16string line = qv::utf8ToUtf16(input.substr(split + 1));
  auto match = (*matcher)->find(line, 0);
  if (!match || !match->found) return 0;
  for (const std::u16string& literal : literals) {
    if (line.find(literal) == std::u16string::npos) std::abort();
  }
  return 0;
}
