// The handlers of the small command families: recent, favorites, settings, startup, app, ui,
// portable, diagnostics, version, mcp, help and the reserved rows.

#include "cli/parse/CommandModes.h"
#include "cli/parse/Handlers.h"
#include "core/text/numbers/NumberText.h"

namespace qv::cli {

HandlerResult buildRecentRequest(const ParsedArgs& args, std::uint8_t mode) {
  RecentRequest request;
  request.mode = mode;
  // Only this mode reads a position; the others leave the field at its default. There is no upper
  // bound here, so a position past the end of the list still gives a request.
  if (mode == modes::kRecentOpen) {
    const auto position = parseDecimalU64(args.positional(0));
    if (!position || *position == 0) {
      return Refusal{u"recent open expects a 1-based position from \"varnek recent files\""};
    }
    request.position = *position;
  }
  return Request(request);
}

// The positionals go into the request whole and unchecked, whatever the mode.
HandlerResult buildFavoritesRequest(const ParsedArgs& args, std::uint8_t mode) {
  return Request(FavoritesRequest{mode, args.positionals()});
}

HandlerResult buildSettingsRequest(const ParsedArgs& args, std::uint8_t mode) {
  return Request(SettingsRequest{mode, args.positional(0), args.positional(1)});
}

HandlerResult buildStartupRequest(const ParsedArgs& args, std::uint8_t mode) {
  // Each switch counts as 0 or 1, so "--tray --normal" gives 2 and is refused. This comes before
  // the choice below, which would otherwise quietly prefer one of them.
  const int given = int{args.has(u"tray")} + int{args.has(u"minimized")} + int{args.has(u"normal")};
  if (given > 1) return Refusal{u"choose one of --tray, --minimized, --normal"};
  StartupRequest request;
  request.mode = mode;
  // 1 for --minimized, 0 for --normal, 2 for the rest: --tray and no switch at all give the same
  // state.
  request.windowState = args.has(u"minimized") ? 1 : args.has(u"normal") ? 0 : 2;
  return Request(request);
}

HandlerResult buildDiagnosticsRequest(const ParsedArgs& args, std::uint8_t mode) {
  return Request(DiagnosticsRequest{mode, args.has(u"include-paths")});
}

HandlerResult buildHelpRequest(const ParsedArgs& args, std::uint8_t /*mode*/) {
  return Request(HelpRequest{args.positionals(), args.has(u"all")});
}

// The switch selects nothing, as the request carries no transport; it is only required to be
// there.
HandlerResult buildMcpRequest(const ParsedArgs& args, std::uint8_t /*mode*/) {
  if (!args.has(u"stdio"))
    return Refusal{u"mcp needs --stdio (standard input / output is the only transport)"};
  return Request(McpRequest{});
}

HandlerResult buildAppRequest(const ParsedArgs& /*args*/, std::uint8_t mode) {
  return Request(AppRequest{mode});
}

HandlerResult buildUiRequest(const ParsedArgs& /*args*/, std::uint8_t mode) {
  return Request(UiRequest{mode});
}

HandlerResult buildPortableRequest(const ParsedArgs& /*args*/, std::uint8_t mode) {
  return Request(PortableRequest{mode});
}

HandlerResult buildVersionRequest(const ParsedArgs& /*args*/, std::uint8_t /*mode*/) {
  return Request(VersionRequest{false});
}

// Component 0 stands for no single component, since buildIntegrationRequest numbers them from 1.
// The mode is passed on as the action, so the row's mode numbers must agree with the action
// numbers.
HandlerResult buildIntegrationAllRequest(const ParsedArgs& /*args*/, std::uint8_t mode) {
  return Request(IntegrationRequest{0, mode});
}

// The request keeps its defaults, so it does not say which reserved row was typed.
HandlerResult reservedRequest(const ParsedArgs& /*args*/, std::uint8_t /*mode*/) {
  return Request(NotImplementedRequest{});
}

}  // namespace qv::cli
