// The handlers of the format, folder-configuration, knowledge and integration rows.

#include <algorithm>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Handlers.h"
#include "cli/parse/OptionValues.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"

namespace qv::cli {
namespace {

// The number of "jump-list" in kComponents counted from 1; it must follow that row if the order
// changes.
constexpr std::uint8_t kJumpList = 2;

// The order carries meaning: a request holds the index plus 1, so "explorer" is 1 and "open-with"
// is 6. A new name belongs at the end to keep the others' numbers.
constexpr std::u16string_view kComponents[] = {u"explorer", u"jump-list", u"start-menu",
                                               u"desktop",  u"send-to",   u"open-with"};
// The index is the action number in the request, "status" 0 to "repair" 3. A fifth name would get
// 4, which the row for all integrations uses for remove-all.
constexpr std::u16string_view kActions[] = {u"status", u"enable", u"disable", u"repair"};

}  // namespace

HandlerResult buildFormatsRequest(const ParsedArgs& args, std::uint8_t mode) {
  FormatsRequest request;
  request.mode = mode;
  if (mode != modes::kFormatsList) request.file = args.positional(0);
  return Request(std::move(request));
}

HandlerResult buildCustomFormatsRequest(const ParsedArgs& args, std::uint8_t mode) {
  FormatsRequest request;
  request.mode = mode;
  if (mode == modes::kCustomValidate || mode == modes::kCustomImport) request.file = args.positional(0);
  if (mode == modes::kCustomExportAll) request.folder = args.positional(0);
  // Both modes take the id as the first positional; export alone takes a file after it.
  if (mode == modes::kCustomExport || mode == modes::kCustomRemove) {
    auto id = customFormatIdArgument(args);
    if (!id) return Refusal{id.problem()};
    request.id = std::move(*id);
    if (mode == modes::kCustomExport) request.file = args.positional(1);
  }
  if (args.has(u"replace") && args.has(u"copy")) return Refusal{u"--replace and --copy cannot be combined"};
  // 0 when neither switch is given, 1 for --replace, 2 for --copy. Having both was refused above,
  // in whichever mode.
  request.onConflict = args.has(u"replace") ? 1 : args.has(u"copy") ? 2 : 0;
  request.force = args.has(u"force");
  return Request(std::move(request));
}

HandlerResult buildKnowledgeRequest(const ParsedArgs& args, std::uint8_t mode) {
  KnowledgeRequest request;
  request.mode = mode;
  if (mode == modes::kKnowledgeGet) request.topicId = args.positional(0);
  if (mode == modes::kKnowledgeExport) request.folder = args.positional(0);
  // The filters are read for the list alone. An option left out becomes an empty text, so the
  // request cannot tell it from one given empty.
  if (mode == modes::kKnowledgeList) {
    request.query = args.value(u"query").value_or(u"");
    request.capability = args.value(u"capability").value_or(u"");
    request.tool = args.value(u"tool").value_or(u"");
    request.all = args.has(u"all");
  }
  return Request(std::move(request));
}

// The row's mode is ignored because the action comes from the second positional. Both words are
// lower-cased first, so "Explorer Enable" matches, and a refusal quotes the lower-case form.
HandlerResult buildIntegrationRequest(const ParsedArgs& args, std::uint8_t /*mode*/) {
  const std::u16string component = toLowerAscii(args.positional(0));
  const std::u16string action = toLowerAscii(args.positional(1));
  const auto componentIt = std::find(std::begin(kComponents), std::end(kComponents), component);
  if (componentIt == std::end(kComponents)) {
    return Refusal{format(
        u"unknown integration component '{}' (explorer, jump-list, start-menu, desktop, send-to, open-with)",
        component)};
  }
  const auto actionIt = std::find(std::begin(kActions), std::end(kActions), action);
  if (actionIt == std::end(kActions)) {
    return Refusal{format(u"unknown action '{}' (status, enable, disable, repair)", action)};
  }
  // "desktop" is at index 3 and becomes 4. Starting at 1 leaves 0 for buildIntegrationAllRequest,
  // which names no single component.
  const auto componentNumber = static_cast<std::uint8_t>(componentIt - std::begin(kComponents) + 1);
  // Tested after the action, so a misspelt action on "jump-list" is refused instead of being
  // reported as not implemented.
  if (componentNumber == kJumpList) return Request(NotImplementedRequest{u"integration jump-list", false});
  return Request(
      IntegrationRequest{componentNumber, static_cast<std::uint8_t>(actionIt - std::begin(kActions))});
}

}  // namespace qv::cli
