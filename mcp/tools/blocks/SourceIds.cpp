/*
 * Makes and resolves the ids that name open sources. sourceIdOf and findSource build the prefix
 * with the same helper, so an id made in this window is recognised and one from another instance
 * is refused. findSource checks the shape, then the prefix, then the digits, and only then asks
 * the workspace, so that each failure gets a fitting error.
 */
#include "mcp/tools/blocks/SourceIds.h"

#include "core/text/utf/Utf.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kRunPrefixLength = 8;
// Eighteen digits stay below 10^18, which fits in 64 bits, so the sum in findSource cannot
// overflow.
constexpr std::size_t kMaxSourceDigits = 18;

std::u16string runPrefix(const InvestigationEnvironment& environment) {
  return u"src-" + environment.instanceId.substr(0, kRunPrefixLength) + u"-";
}

ToolError malformedSourceId() {
  return toolError(ToolErrorCategory::InvalidArguments,
                   u"A sourceId looks like \"src-1a2b3c4d-3\" (from varnek_list_sources).");
}

}  // namespace

std::u16string sourceIdOf(const InvestigationEnvironment& environment, std::uint32_t documentId) {
  return runPrefix(environment) + asciiToUtf16(std::to_string(documentId));
}

// For "src-1a2b3c4d-3" in the window whose instance id starts with 1a2b3c4d, the 13-character
// prefix matches, "3" is left and document 3 is looked up. `error` is written only when nothing is
// returned.
std::optional<std::uint32_t> findSource(const InvestigationEnvironment& environment,
                                        const Workspace& workspace, std::u16string_view sourceId,
                                        ToolError& error) {
  if (!sourceId.starts_with(u"src-") || sourceId.size() > kSourceIdMaxLength) {
    error = malformedSourceId();
    return std::nullopt;
  }
  const std::u16string prefix = runPrefix(environment);
  if (!sourceId.starts_with(prefix)) {
    error = toolError(
        ToolErrorCategory::SourceNotFound,
        u"This sourceId is not a source of this Varnek window (an id of an earlier Varnek run, before a "
        u"restart, is one such) - list the sources again.");
    return std::nullopt;
  }
  const std::u16string_view digits = sourceId.substr(prefix.size());
  if (digits.empty() || digits.size() > kMaxSourceDigits) {
    error = malformedSourceId();
    return std::nullopt;
  }
  std::uint64_t number = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') {
      error = malformedSourceId();
      return std::nullopt;
    }
    number = number * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  // The range is tested before the cast: 4294967299 would otherwise wrap to 3 and name a different
  // document. A number too large is reported as not found, not as malformed.
  if (number <= UINT32_MAX) {
    const auto documentId = static_cast<std::uint32_t>(number);
    // An id counts as open when any one of the three lookups knows it.
    if (workspace.findEntryById(documentId) || workspace.findEntry(documentId) ||
        workspace.documentById(documentId))
      return documentId;
  }
  error = toolError(
      ToolErrorCategory::SourceNotFound,
      u"No source with this id is open in this Varnek window (it was closed, or never was one) - list "
      u"the sources again.");
  return std::nullopt;
}

}  // namespace qv::mcp::detail
