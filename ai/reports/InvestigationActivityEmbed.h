#pragma once
// The activity of an investigation as an evidence package embeds it: the JSON and the text report at the
// Standard level, or at the Summary level with a note when the Standard one is too long.

#include <cstddef>
#include <optional>
#include <string>

#include "ai/reports/InvestigationReportContext.h"

namespace qv {

class InvestigationTraceService;

struct InvestigationActivityTexts {
  std::string json;
  std::string text;
  std::u16string note;  // empty unless the summary stands in for the timeline
};

inline constexpr std::size_t kEmbeddedActivityBytes = 2'097'152;

// Nothing when the investigation is gone or neither level fits in `limit` bytes per text.
std::optional<InvestigationActivityTexts> embeddedInvestigationActivity(
    InvestigationTraceService& service, std::u16string_view id, const InvestigationReportContext& context,
    std::size_t limit = kEmbeddedActivityBytes);

}  // namespace qv
