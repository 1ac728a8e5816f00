// The handler of the "alerts" rows: the checks that fix the command line's surface of alert rules.

#include <cctype>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Handlers.h"
#include "cli/parse/OptionValues.h"
#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "core/text/find/CaseText.h"
#include "search/definition/DefinitionTexts.h"

namespace qv::cli {
namespace {

// Seven days times 24 h, 3,600 s and 1,000 ms. The limit is inclusive, so a --throttle of 7d still
// passes.
constexpr std::uint64_t kMaxThrottleMs = 604'800'000;  // 7 days
// These two share a field with FieldOp values cast to the same type, so they have to stay equal to
// the enum's numbers for the two operators.
constexpr std::uint8_t kOperatorExists = 0;
constexpr std::uint8_t kOperatorEquals = 1;

// A rule is either a text rule or a field rule: a non-empty --text selects the first, and an empty
// one counts as not given. The request is filled while the checks run, so after a refusal it is
// half filled and buildAlertsRequest drops it.
Checked<void> readAddRequest(const ParsedArgs& args, AlertsRequest& request) {
  const auto file = args.value(u"file");
  if (!file || file->empty()) return qv::Refusal(u"alerts add needs --file <path> (the monitored file)");
  request.file = *file;
  request.name = args.value(u"name").value_or(u"");
  request.text = args.value(u"text").value_or(u"");
  request.regex = args.has(u"regex");
  request.caseSensitive = args.has(u"case-sensitive");
  request.field = args.value(u"field");
  if (const auto typed = args.value(u"operator")) {
    const std::optional<FieldOp> op = parseFieldOperator(toLowerAscii(*typed));
    if (!op)
      return qv::Refusal(
          format(u"unknown operator '{}' (eq, ne, contains, starts-with, ends-with, gt, ge, lt, le, exists)",
                 *typed));
    request.op = static_cast<std::uint8_t>(*op);
  }
  request.value = args.value(u"value");
  if (!request.text.empty()) {
    if (request.field) return qv::Refusal(u"use either --text or --field/--operator/--value");
    if (request.op || request.value) return qv::Refusal(u"--operator and --value need --field");
  } else {
    if (!request.field)
      return qv::Refusal(u"alerts add needs --text <pattern> or --field <name> --operator <op> --value <v>");
    if (request.regex) return qv::Refusal(u"--regex applies to --text (field conditions use --operator)");
    // Without --operator the value decides: "--field level --value error" becomes equals, "--field
    // level" alone becomes exists. The default has to be set before the next check, which reads
    // the operator.
    if (!request.op) request.op = request.value ? kOperatorEquals : kOperatorExists;
    if (*request.op != kOperatorExists && !request.value) return qv::Refusal(u"--operator needs --value");
  }
  constexpr std::pair<std::u16string_view, std::uint8_t> kFlags[] = {
      {u"notify", 1}, {u"tray", 2}, {u"sound", 4}, {u"focus", 8}};
  // The flags are independent bits joined with OR: --notify with --sound adds 1 | 4 = 5.
  for (const auto& [flag, bit] : kFlags)
    if (args.has(flag)) request.notifications |= bit;
  if (const auto throttle = args.value(u"throttle")) {
    const std::optional<std::uint64_t> ms = parseDurationUnits(*throttle);
    if (!ms || *ms > kMaxThrottleMs)
      return qv::Refusal(
          format(u"--throttle expects a duration up to 7d such as 30s or 5m, got '{}'", *throttle));
    request.throttleMs = *ms;
  }
  return {};
}

Checked<void> readHistoryRequest(const ParsedArgs& args, AlertsRequest& request) {
  request.historyFile = args.value(u"file");
  request.historyRule = args.value(u"rule");
  // Pairing each name with the address of its field lets both options share one parse and one
  // message. An absent option leaves its field alone.
  for (const auto& [name, target] : {std::pair{std::u16string_view(u"since"), &request.since},
                                     std::pair{std::u16string_view(u"until"), &request.until}}) {
    const auto typed = args.value(name);
    if (!typed) continue;
    *target = parseTimeValue(*typed);
    if (!*target)
      return qv::Refusal(
          format(u"--{} expects a duration (24h) or a time (2026-10-03, 2026-10-03T10:00:00Z), got '{}'",
                 name, *typed));
  }
  request.unread = args.has(u"unread");
  return readInto(request.limit, numberOption(args, u"limit", 1, 1'000'000));
}

// Accepts 1 to 16 hex digits. The range test has to come before the cast: U+0141 cut to eight bits
// is 0x41, the letter A, and would pass as a digit.
bool isEventId(std::u16string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (const char16_t c : text)
    if (c > 0x7F || !std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Modes without a branch here keep the successful default of `read` and carry just the positionals
// and the target.
HandlerResult buildAlertsRequest(const ParsedArgs& args, std::uint8_t mode) {
  AlertsRequest request;
  request.mode = mode;
  request.positionals = args.positionals();
  request.target = args.positional(0);
  Checked<void> read;
  if (mode == modes::kAlertsAdd) {
    read = readAddRequest(args, request);
  } else if (mode == modes::kAlertsHistory) {
    read = readHistoryRequest(args, request);
  } else if (mode == modes::kAlertsOpen && !isEventId(request.target)) {
    read = qv::Refusal(format(u"'{}' is not an alert event id (16 hex digits, see \"varnek alerts history\")",
                              request.target));
  }
  // The checks report a qv::Refusal inside Checked, while parseCommandLine looks for a
  // cli::Refusal in the result, so the message changes type here.
  if (!read) return Refusal{read.problem()};
  return Request(std::move(request));
}

}  // namespace qv::cli
