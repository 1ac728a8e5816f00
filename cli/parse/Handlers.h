#pragma once
// The handlers of the command rows: each turns the row's parsed arguments into its request, or
// refuses with a message (exit code 2). `mode` is the row's mode number.

#include <cstdint>

#include "cli/parse/ParsedArgs.h"
#include "cli/parse/Request.h"

namespace qv {

cli::HandlerResult parseOpenOptions(const cli::ParsedArgs& args, std::uint8_t mode);
// The rows eventlog list (mode 0), open (1) and query (2).
cli::HandlerResult parseEventSourceOptions(const cli::ParsedArgs& args, std::uint8_t mode);

}  // namespace qv

namespace qv::cli {

HandlerResult buildFolderRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildExportRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildMonitorRequest(const ParsedArgs& args, std::uint8_t mode);
// Keep the row's mode and positionals; their options are read by the search and alerts issues.
HandlerResult buildSearchRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildAlertsRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildRecentRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildFavoritesRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildSettingsRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildStartupRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildDiagnosticsRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildHelpRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildMcpRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildFormatsRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildCustomFormatsRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildKnowledgeRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildIntegrationRequest(const ParsedArgs& args, std::uint8_t mode);
// The rows without options of their own: the request of the row's kind with its mode.
HandlerResult buildAppRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildUiRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildPortableRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult buildVersionRequest(const ParsedArgs& args, std::uint8_t mode);
// Mode 0 is integration status, mode 4 integration remove-all.
HandlerResult buildIntegrationAllRequest(const ParsedArgs& args, std::uint8_t mode);
HandlerResult reservedRequest(const ParsedArgs& args, std::uint8_t mode);

}  // namespace qv::cli
