// The files of the incident store as they may be found on disk: an occurrence record, a journal line
// and an item-file line. None may crash, and what is read must write back to a text that reads again
// the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/store/IndexLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto occurrence = qv::parseOccurrenceJson(qv::utf8ToUtf16(bytes))) {
    auto again = qv::parseOccurrenceJson(qv::writeOccurrenceJson(*occurrence));
    if (!again || !(*again == *occurrence)) std::abort();
  }
  if (auto line = qv::parseIndexLine(bytes); line && !line->deletion) {
    auto again = qv::parseIndexLine(qv::indexLineJson(line->summary));
    if (!again || !(again->summary == line->summary)) std::abort();
  }
  if (auto payload = qv::parsePayloadLine(bytes)) {
    if (const auto* record = std::get_if<qv::KeptRecord>(&payload->content)) {
      auto again = qv::parsePayloadLine(qv::recordLineJson(*record));
      if (!again || !(std::get<qv::KeptRecord>(again->content) == *record)) std::abort();
    }
  }
  return 0;
}
