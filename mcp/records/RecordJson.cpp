/*
 * Writes a record's summary into a tool answer, passing each text through protectedPrefix with its
 * byte limit.
 */
#include "mcp/records/RecordJson.h"

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/catalogue/SemanticRole.h"
#include "mcp/tools/blocks/ProtectedCut.h"

namespace qv::mcp::detail {

namespace {

void cutMember(JsonOut& out, std::string_view name, std::u16string_view value, std::size_t bytes) {
  // protectedPrefix needs somewhere to report a cut, but the flag is dropped here, so the summary
  // has no member saying that a text was shortened.
  bool shortened = false;
  out.member(name, protectedPrefix(value, bytes, shortened));
}

}  // namespace

void writeSummary(JsonOut& out, const RecordSummary& summary) {
  out.key("summary").beginObject();
  cutMember(out, "title", summary.title, kSummaryTitleBytes);
  if (summary.statusItem && !summary.statusItem->value.empty()) {
    cutMember(out, "status", summary.statusItem->value, kSummaryStatusBytes);
  }
  if (summary.messageItem) {
    const SummaryItem& message = *summary.messageItem;
    // The full text is preferred; the item's value stands in when there is none, and with both
    // empty the member is left out.
    const std::u16string_view text =
        message.fullText.empty() ? std::u16string_view(message.value) : message.fullText;
    if (!text.empty()) cutMember(out, "message", text, kSummaryMessageBytes);
  }
  out.endObject();
}

}  // namespace qv::mcp::detail
