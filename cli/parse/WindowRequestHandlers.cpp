// The handlers of "folder", "export", "search" and the "monitor" rows.

#include "cli/parse/Handlers.h"
#include "cli/parse/OptionValues.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"

namespace qv::cli {
namespace {

constexpr std::uint64_t kMaxContextLines = 1000;
// Upper bound for --max-results; the option starts at 1, so a search cannot be asked for zero
// results.
constexpr std::uint64_t kMaxSearchResults = 100'000'000;

// The index of the lower-cased value among `choices`, or a refusal made from `pattern` and the value
// as given.
template <std::size_t N>
Checked<std::uint8_t> choiceOf(const ParsedArgs& args, std::u16string_view name,
                               const std::u16string_view (&choices)[N],
                               std::u16string (*message)(std::u16string_view)) {
  const auto text = args.value(name);
  // An absent option gives index 0, so the first entry of a list is its default: raw, utf-8 and
  // preserve for export. A caller that must tell "absent" from "first entry given" has to ask
  // args.has.
  if (!text) return std::uint8_t{0};
  const std::u16string lowered = toLowerAscii(*text);
  for (std::size_t i = 0; i < N; ++i) {
    // The position in the array is the value stored in the request, so reordering a list changes
    // what the request means. In kFormats, "csv" gives 2.
    if (choices[i] == lowered) return static_cast<std::uint8_t>(i);
  }
  return qv::Refusal(message(*text));
}

}  // namespace

HandlerResult buildFolderRequest(const ParsedArgs& args, std::uint8_t /*mode*/) {
  FolderRequest request;
  // A missing path is not refused here; the request then carries an empty string.
  request.path = args.positional(0);
  request.searchFiles = args.value(u"search-files");
  request.searchContent = args.value(u"search-content");
  // The test is on the presence of the options, not on their text, so an empty value conflicts as
  // well.
  if (request.searchFiles && request.searchContent) {
    return Refusal{u"--search-files and --search-content cannot be combined"};
  }
  request.recursive = args.has(u"recursive");
  return Request(std::move(request));
}

// Serves the monitor rows through one request: the mode is stored unchanged, and the options are
// read the same way whatever it is. The number of files is not checked here.
HandlerResult buildMonitorRequest(const ParsedArgs& args, std::uint8_t mode) {
  MonitorRequest request;
  request.mode = mode;
  request.files = args.positionals();
  if (auto read = readInto(request.format, formatOption(args, u"format")); !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.encoding, encodingOption(args, u"encoding")); !read)
    return Refusal{read.problem()};
  // Without the option the field stays unset, which differs from 0, the value for follow-name.
  if (const auto rotation = args.value(u"rotation")) {
    const std::u16string lowered = toLowerAscii(*rotation);
    if (lowered == u"follow-name") {
      request.rotation = 0;
    } else if (lowered == u"follow-original") {
      request.rotation = 1;
    } else {
      // The message quotes the value as it was typed, not the lowered copy used for comparing.
      return Refusal{format(u"unknown rotation policy '{}' (follow-name, follow-original)", *rotation)};
    }
  }
  if (args.has(u"startup") && args.has(u"no-startup")) {
    return Refusal{u"--startup and --no-startup cannot be combined"};
  }
  // --no-startup leaves the same false as giving neither option; it matters only for the conflict
  // test above.
  request.startup = args.has(u"startup");
  return Request(std::move(request));
}

// Reads the options one after the other and returns at the first refusal, so a command line with
// several mistakes reports only one. Tests that compare options stand after the reads they depend
// on, and the request is handed on only when all of them have passed.
HandlerResult buildExportRequest(const ParsedArgs& args, std::uint8_t /*mode*/) {
  ExportRequest request;
  request.sources = args.positionals();
  const auto destination = args.value(u"output");
  // A missing and an empty destination are refused alike, so a request built here has a
  // destination that is not empty.
  if (!destination || destination->empty())
    return Refusal{u"export needs --output <path> (the destination file)"};
  request.destination = *destination;

  if (auto read = readInto(request.fromOffset, byteCountOption(args, u"from-offset")); !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.toOffset, byteCountOption(args, u"to-offset")); !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.fromLine, numberOption(args, u"from-line", 1, kUnboundedNumber)); !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.toLine, numberOption(args, u"to-line", 1, kUnboundedNumber)); !read)
    return Refusal{read.problem()};
  // One bound of each kind is enough to conflict: --from-offset with --to-line is refused, since a
  // range is measured in bytes or in lines.
  if ((request.fromOffset || request.toOffset) && (request.fromLine || request.toLine)) {
    return Refusal{u"use either offsets or line numbers for the range, not both"};
  }
  // Equal bounds pass: 100 to 100 is accepted, 100 to 99 is refused. With only one bound given
  // there is nothing to compare.
  if (request.fromOffset && request.toOffset && *request.toOffset < *request.fromOffset) {
    return Refusal{u"--to-offset is before --from-offset"};
  }
  if (request.fromLine && request.toLine && *request.toLine < *request.fromLine) {
    return Refusal{u"--to-line is before --from-line"};
  }

  request.search = args.value(u"search");
  request.regex = args.has(u"regex");
  request.caseSensitive = args.has(u"case-sensitive");
  // This stands before the filter is read, so --regex with --filter but no --search gets this
  // message and not the one about combining the two.
  if ((request.regex || request.caseSensitive) && !request.search) {
    return Refusal{u"--regex and --case-sensitive apply to --search <text>"};
  }
  request.filter = args.value(u"filter");
  if (request.filter && request.search) return Refusal{u"--search and --filter cannot be combined"};
  // Unlike the pair above, an alert rule may accompany either a search or a filter as far as this
  // handler is concerned.
  request.alertRule = args.value(u"alert-rule");

  static constexpr std::u16string_view kFormats[] = {u"raw", u"text", u"csv", u"tsv", u"jsonl"};
  const auto formatChoice = choiceOf(args, u"format", kFormats, [](std::u16string_view value) {
    return format(u"unknown export format '{}' (raw, text, csv, tsv, jsonl)", value);
  });
  if (!formatChoice) return Refusal{formatChoice.problem()};
  request.format = *formatChoice;

  static constexpr std::u16string_view kEncodings[] = {u"utf-8", u"utf-8-bom", u"utf-16le"};
  const auto encodingChoice = choiceOf(args, u"encoding", kEncodings, [](std::u16string_view value) {
    return format(u"unknown export encoding '{}' (utf-8, utf-8-bom, utf-16le)", value);
  });
  if (!encodingChoice) return Refusal{encodingChoice.problem()};
  request.encoding = *encodingChoice;
  // Asks whether the option was given, because index 0 also stands for its absence: an explicit
  // utf-8 is refused too. Raw is the default format, so --encoding without --format is refused as
  // well.
  if (args.has(u"encoding") && request.format == 0) {
    return Refusal{u"--encoding does not apply to --format raw (bytes are copied unchanged)"};
  }

  static constexpr std::u16string_view kLineEndings[] = {u"preserve", u"crlf", u"lf"};
  const auto endingChoice = choiceOf(args, u"line-endings", kLineEndings, [](std::u16string_view value) {
    return format(u"unknown line ending mode '{}' (preserve, crlf, lf)", value);
  });
  if (!endingChoice) return Refusal{endingChoice.problem()};
  request.lineEndings = *endingChoice;

  request.lineNumbers = args.has(u"line-numbers");
  request.observationTime = args.has(u"observation-time");
  request.sourcePath = args.has(u"source-path");
  request.offsets = args.has(u"offsets");

  if (auto read = readInto(request.contextBefore, numberOption(args, u"context-before", 0, kMaxContextLines));
      !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.contextAfter, numberOption(args, u"context-after", 0, kMaxContextLines));
      !read)
    return Refusal{read.problem()};
  // An explicit 0 counts as no context, so --context-before 0 passes without a search, filter or
  // alert rule, while 1 does not.
  const bool hasContext = request.contextBefore.value_or(0) != 0 || request.contextAfter.value_or(0) != 0;
  if (hasContext && !request.search && !request.filter && !request.alertRule) {
    return Refusal{u"context lines apply to --search, --filter or --alert-rule exports"};
  }

  if (auto read = readInto(request.inputEncoding, encodingOption(args, u"input-encoding")); !read)
    return Refusal{read.problem()};
  if (auto read = readInto(request.inputFormat, builtInFormatOption(args, u"input-format")); !read)
    return Refusal{read.problem()};
  // Only records the wish to overwrite or not; nothing is looked up on disk in this handler.
  request.force = args.has(u"force");
  return Request(std::move(request));
}

// Fills the request from the positionals and options, then settles the scope and the place the
// search runs. The scope tests come last because they need the paths, files, folders and window
// flags already set.
HandlerResult buildSearchRequest(const ParsedArgs& args, std::uint8_t mode) {
  SearchRequest request;
  request.mode = mode;
  request.positionals = args.positionals();
  request.query = args.positional(0);
  if (request.query.empty()) return Refusal{u"the search text is empty"};
  // Relies on the refusal above: a query that is not empty proves there is a first positional, so
  // begin() + 1 stays within the list. With "x a b" the query is x and the paths are a and b.
  request.paths.assign(request.positionals.begin() + 1, request.positionals.end());
  request.files = args.values(u"file");
  request.folders = args.values(u"folder");
  request.openFiles = args.has(u"open-files");
  request.current = args.has(u"current");
  request.recursive = args.has(u"recursive");
  request.regex = args.has(u"regex");
  request.caseSensitive = args.has(u"case-sensitive");
  request.wholeWord = args.has(u"whole-word");
  request.structured = args.has(u"structured");
  if (request.structured && (request.regex || request.wholeWord))
    return Refusal{u"--structured cannot be combined with --regex or --whole-word"};
  if (auto read = readInto(request.encoding, encodingOption(args, u"encoding")); !read)
    return Refusal{read.problem()};
  request.filePatterns = args.values(u"file-pattern");
  request.excludes = args.values(u"exclude");
  if (auto read = readInto(request.maxResults, numberOption(args, u"max-results", 1, kMaxSearchResults));
      !read)
    return Refusal{read.problem()};
  std::optional<std::uint64_t> before;
  if (auto read = readInto(before, numberOption(args, u"context-before", 0, kMaxContextLines)); !read)
    return Refusal{read.problem()};
  std::optional<std::uint64_t> after;
  if (auto read = readInto(after, numberOption(args, u"context-after", 0, kMaxContextLines)); !read)
    return Refusal{read.problem()};
  // The upper bound of kMaxContextLines fits in 32 bits, so the narrowing loses nothing; an absent
  // option counts as 0.
  request.contextBefore = static_cast<std::uint32_t>(before.value_or(0));
  request.contextAfter = static_cast<std::uint32_t>(after.value_or(0));
  if (args.has(u"ui") && args.has(u"no-ui")) return Refusal{u"--ui and --no-ui cannot be combined"};
  // The field has three states: true, false, and unset when neither option was given. The tests
  // below depend on telling unset from false.
  if (args.has(u"ui")) request.ui = true;
  if (args.has(u"no-ui")) request.ui = false;
  const bool inWindowScope = request.openFiles || request.current;
  // --recursive and the file patterns only refine a scope and do not count as one.
  if (request.paths.empty() && request.files.empty() && request.folders.empty() && !inWindowScope)
    return Refusal{u"search needs a scope: files or folders, --open-files or --current"};
  // True only for an explicit --no-ui; an unset field does not compare equal to false.
  if (inWindowScope && request.ui == false)
    return Refusal{u"--open-files and --current search inside the running Varnek window (they imply --ui)"};
  // An explicit choice wins, otherwise the scope decides: --current alone gives true, a plain path
  // gives false, and a path with --ui gives true.
  request.inWindow = request.ui.value_or(inWindowScope);
  return Request(std::move(request));
}

}  // namespace qv::cli
