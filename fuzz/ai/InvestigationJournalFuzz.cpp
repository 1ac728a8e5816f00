// Reads arbitrary bytes as the lines of an investigation journal. A line that reads must write again as
// a line that reads back to the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ai/trace/InvestigationJournal.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

const qv::InvestigationLine* lineOf(const qv::Checked<qv::InvestigationLine>& parsed) {
  return parsed ? &*parsed : nullptr;
}

void checkRoundTrip(const qv::InvestigationLine& line) {
  switch (line.kind) {
    case qv::InvestigationLine::Kind::event: {
      const auto again = qv::parseInvestigationLine(qv::investigationEventLine(line.event));
      const qv::InvestigationLine* read = lineOf(again);
      require(read != nullptr && read->kind == qv::InvestigationLine::Kind::event);
      require(read->event.seq == line.event.seq && read->event.investigationId == line.event.investigationId);
      break;
    }
    case qv::InvestigationLine::Kind::header: {
      const auto again = qv::parseInvestigationLine(qv::writeInvestigationHeader(line.info));
      const qv::InvestigationLine* read = lineOf(again);
      require(read != nullptr && read->kind == qv::InvestigationLine::Kind::header &&
              read->info.id == line.info.id);
      break;
    }
    case qv::InvestigationLine::Kind::end: {
      const auto again = qv::parseInvestigationLine(qv::investigationEndLine(line.info));
      const qv::InvestigationLine* read = lineOf(again);
      require(read != nullptr && read->kind == qv::InvestigationLine::Kind::end);
      require(read->info.reason == line.info.reason && read->info.events == line.info.events);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
    const auto parsed = qv::parseInvestigationLine(line);
    if (const qv::InvestigationLine* read = lineOf(parsed)) checkRoundTrip(*read);
  }
  return 0;
}
