// The handler of "eventlog list", "eventlog open" and "eventlog query": the source, how much history,
// and the event filter, checked in a fixed order; the first refusal ends it.

#include <sys/stat.h>

#include <variant>

#include "cli/parse/CommandModes.h"
#include "cli/parse/EventSourceText.h"
#include "cli/parse/Handlers.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "eventlog/filter/EventFilterText.h"
#include "eventlog/filter/EventXPath.h"
#include "eventlog/journal/JournalChannel.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

constexpr std::uint32_t kOpenDefaultCount = 1'000;
constexpr std::size_t kMaxProviderLength = 255;
constexpr std::size_t kMaxFilterText = 4'096;

using Source = std::variant<EventLogSource, cli::Request, cli::Refusal>;

// A relative path that names a file or folder ("data/journal", "journal"); a channel's name names nothing
// in the working folder.
bool pathExists(std::u16string_view text) {
  struct stat info {};
  return ::stat(utf16ToUtf8(text).c_str(), &info) == 0;
}

Source refuseEventSource(std::u16string message) {
  return cli::Refusal{std::move(message)};
}

Source readSource(std::u16string_view text) {
  if (cli::isEventSourceAddress(text)) {
    auto source = parseEventLogSourceText(text);
    if (!source) {
      return refuseEventSource(
          format(u"'{}' is not a valid event source (eventlog://local/<channel> or evtx://<path>)", text));
    }
    if (!source->computer.empty())
      return cli::Request(cli::NotImplementedRequest{u"eventlog (remote computers)", false});
    return *source;
  }
  // A saved log named by a relative path is the one in the working folder, as every command reads it.
  if (cli::isSavedLogPathText(text)) {
    EventLogSource source;
    source.kind = EventLogSourceKind::LogFile;
    source.path = fullPathName(text);
    return source;
  }
  // What is there is a path, relative or not, folder or file; a text that names nothing there is a
  // channel's name unless it is written as a path ("/", "./", "../"), which is then said not to be there.
  // A path is a file whatever its name: a saved log renamed, or one that is not there, which is said so.
  const bool pathText =
      text.starts_with(u'/') || text.starts_with(u"./") || text.starts_with(u"../") || pathExists(text);
  if (pathText || text.ends_with(u".journal")) {
    EventLogSource source;
    source.kind = EventLogSourceKind::LogFile;
    source.path = fullPathName(text);
    return source;
  }
  if (!isValidChannelName(text))
    return refuseEventSource(format(u"'{}' is not a channel name (varnek eventlog list shows them)", text));
  EventLogSource source;
  source.channel = std::u16string(text);
  return source;
}

Checked<void> readHistory(const cli::ParsedArgs& args, cli::EventLogRequest& request) {
  const int given = int{args.has(u"live")} + int{args.has(u"last")} + int{args.has(u"since")} +
                    int{args.has(u"all-history")};
  if (given > 1) return Refusal{u"--live, --last, --since and --all-history cannot be combined"};
  request.history = cli::EventHistoryKind::Newest;
  request.count =
      request.mode == cli::modes::kEventLogOpen ? kOpenDefaultCount : cli::modes::kEventQueryDefaultCount;
  if (args.has(u"live")) request.history = cli::EventHistoryKind::LiveOnly;
  if (args.has(u"all-history")) request.history = cli::EventHistoryKind::All;
  if (const auto last = args.value(u"last")) {
    const auto count = parseDecimalU64(*last);
    if (!count || *count == 0 || *count > cli::modes::kMaxLastCount)
      return Refusal{format(u"--last needs a count of 1-{}", cli::modes::kMaxLastCount)};
    request.count = static_cast<std::uint32_t>(*count);
  }
  if (const auto since = args.value(u"since")) {
    request.since = parseTimeValue(*since);
    if (!request.since)
      return Refusal{u"--since needs a time (2026-10-05T10:00:00Z, 2026-10-05) or a duration (2h, 1d)"};
    request.history = cli::EventHistoryKind::Since;
  }
  return {};
}

Checked<void> readFilter(const cli::ParsedArgs& args, EventFilter& filter) {
  if (const auto levels = args.value(u"level")) {
    const auto parsed = parseEventLevels(*levels);
    if (!parsed) return Refusal{u"--level: " + parsed.problem()};
    filter.levels = *parsed;
  }
  filter.providers = optionValuesOf(args, u"provider");
  for (const std::u16string& provider : filter.providers) {
    if (provider.empty() || provider.size() > kMaxProviderLength || !xpathLiteral(provider))
      return Refusal{u"--provider '" + provider + u"' cannot be queried"};
  }
  if (filter.providers.size() > kMaxEventProviders)
    return Refusal{format(u"at most {} --provider values", kMaxEventProviders)};
  if (const auto ids = args.value(u"id")) {
    const auto parsed = parseEventIdList(*ids);
    if (!parsed) return Refusal{u"--id: " + parsed.problem()};
    filter.eventIds = *ids;
  }
  if (const auto text = args.value(u"text")) {
    if (text->empty() || text->size() > kMaxFilterText)
      return Refusal{u"--text needs a text (at most 4,096 characters)"};
    filter.text = *text;
  }
  if (const auto xpath = args.value(u"xpath")) {
    if (args.has(u"level") || args.has(u"provider") || args.has(u"id"))
      return Refusal{u"--xpath replaces --level, --provider and --id"};
    if (xpath->empty() || xpath->size() > kMaxFilterText)
      return Refusal{u"--xpath needs a query (at most 4,096 characters)"};
    filter.xpath = *xpath;
    const XPathBuild built = buildEventXPath(filter, std::nullopt, std::nullopt);
    if (!built.error.empty()) return Refusal{u"--xpath: " + built.error};
  }
  return {};
}

}  // namespace

cli::HandlerResult parseEventSourceOptions(const cli::ParsedArgs& args, std::uint8_t mode) {
  cli::EventLogRequest request;
  request.mode = mode;
  request.positionals = args.positionals();
  if (mode == cli::modes::kEventLogList) {
    request.all = args.has(u"all");
    return cli::Request(std::move(request));
  }
  Source source = readSource(args.positional(0));
  if (auto* refusal = std::get_if<cli::Refusal>(&source)) return std::move(*refusal);
  if (auto* planned = std::get_if<cli::Request>(&source)) return std::move(*planned);
  request.source = std::move(std::get<EventLogSource>(source));
  // A folder of journal files is followed as the journal is; a file is read as it stands.
  const bool savedLog =
      request.source.kind == EventLogSourceKind::LogFile && !isJournalFolderSource(request.source);

  if (auto historyRead = readHistory(args, request); !historyRead) return cli::Refusal{historyRead.problem()};
  if (savedLog && request.history == cli::EventHistoryKind::LiveOnly)
    return cli::Refusal{u"a saved log has no LIVE events (--live)"};
  if (auto filterRead = readFilter(args, request.filter); !filterRead)
    return cli::Refusal{filterRead.problem()};
  if (args.has(u"no-monitor") && request.history == cli::EventHistoryKind::LiveOnly)
    return cli::Refusal{u"--no-monitor and --live cannot be combined"};
  request.monitor = !savedLog && !args.has(u"no-monitor");
  request.paused = args.has(u"paused");
  request.xml = args.has(u"xml");
  return cli::Request(std::move(request));
}

}  // namespace qv
