#pragma once
// The format tools: the catalogue of built-in and custom formats, testing a format on an open log or a
// pasted sample, and writing a custom profile; with the pieces their answers share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/FormatReference.h"
#include "formats/custom/CustomFormatEntry.h"
#include "formats/profile/FormatDiagnostic.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
class DocumentSession;
class CustomFormatStore;

// The 1-based position of the first entry equal to `formatId` (exact); nothing when absent.
std::optional<std::size_t> favoriteFormatPosition(const std::vector<std::u16string>& favorites,
                                                  std::u16string_view formatId);
}  // namespace qv

namespace qv::mcp::detail {

// The name AI clients call the tool by.
inline constexpr std::string_view kValidateFormatTool = "varnek_validate_format";

inline constexpr std::size_t kCatalogueAnswerBytes = 245'760;

ToolOutcome listFormats(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolOutcome getFormat(std::string_view arguments, const InvestigationEnvironment& environment,
                      Workspace* workspace);
ToolOutcome getSourceSample(std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace* workspace);
ToolOutcome detectFormat(std::string_view arguments, const InvestigationEnvironment& environment,
                         Workspace* workspace);
ToolOutcome validateFormat(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace);
ToolOutcome previewFormat(std::string_view arguments, const InvestigationEnvironment& environment,
                          Workspace* workspace);
ToolOutcome newFormatDraft(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace);
ToolOutcome saveFormat(std::string_view arguments, const InvestigationEnvironment& environment,
                       Workspace* workspace);

// The window's custom formats store; null without a window or without a store.
const CustomFormatStore* customFormatsOf(Workspace* workspace);

// "capabilities": the seven reported capability bits as booleans.
void writeFormatCapabilities(JsonOut& out, std::uint32_t flags);
// "favorite", and "favoriteOrder" (1-based) when it is one.
void writeFavorite(JsonOut& out, const InvestigationEnvironment& environment, std::u16string_view formatId);
// "extensions": the non-empty pieces between ";".
void writeExtensions(JsonOut& out, std::u16string_view text);
// "errors", "warnings", "diagnostics" (the first `limit`) and "diagnosticsOmitted" when more.
void writeDiagnostics(JsonOut& out, const FormatDiagnostics& diagnostics, std::size_t limit);
// The members of one custom format entry.
void writeCustomFormat(JsonOut& out, const InvestigationEnvironment& environment,
                       const CustomFormatEntry& entry);
std::uint64_t countMessages(const CustomFormatEntry& entry, DiagnosticSeverity severity);

// The sourceIds of the open logs whose current format is `format`, at most 64, in workspace order.
std::vector<std::u16string> sourcesUsingFormat(const InvestigationEnvironment& environment,
                                               Workspace* workspace, const FormatReference& format);
// "sourceId", "sourceName", "formatId" and "formatName" of an open log.
void writeSourceFormat(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                       DocumentSession& session, std::uint32_t documentId);
// The open log the "sourceId" argument names, or null with `error` set.
DocumentSession* formatsUnavailable(const Arguments& arguments, const InvestigationEnvironment& environment,
                                    Workspace* workspace, std::uint32_t& documentId, ToolOutcome& error);

// A parsed JSON value written back as compact JSON text.
std::string jsonText(const JsonNode& node);

}  // namespace qv::mcp::detail
