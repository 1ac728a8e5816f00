// Reads arbitrary bytes as the lines of a saved results file, and checks what must hold of every
// answer: a refusal carries a message, and a line that reads is written in a form that reads back and
// is written again to the same text (members a writer leaves out, such as the event fields of a hit
// without an event id, are dropped once).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "search/results/SavedResultsLines.h"
#include "search/results/SavedResultsParse.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkHeader(std::u16string_view line) {
  const auto header = qv::parseSavedResultsHeader(line);
  require(header.hasValue() || !header.problem().empty());
  if (!header) return;
  const std::u16string written = qv::writeSavedResultsHeader(*header);
  const auto again = qv::parseSavedResultsHeader(written);
  require(again.hasValue());
  require(qv::writeSavedResultsHeader(*again) == written);
}

void checkResult(std::u16string_view line, std::size_t sources) {
  const auto result = qv::parseSavedResultLine(line, sources);
  require(result.hasValue() || !result.problem().empty());
  if (!result) return;
  const std::u16string written = qv::writeSavedResultLine(*result);
  const auto again = qv::parseSavedResultLine(written, sources);
  require(again.hasValue() && qv::writeSavedResultLine(*again) == written);
}

void checkSequence(std::u16string_view line) {
  const auto sequence = qv::parseSavedSequence(line);
  require(sequence.hasValue() || !sequence.problem().empty());
  if (!sequence) return;
  const auto again = qv::parseSavedSequence(qv::writeSavedSequence(*sequence));
  require(again.hasValue() && *again == *sequence);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string line = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  checkHeader(line);
  checkResult(line, size % 4);
  checkSequence(line);
  (void)qv::parseFileIdentity(line);
  return 0;
}
