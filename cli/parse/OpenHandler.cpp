// The handler of "open" and of a start with file names only.

#include "cli/parse/Handlers.h"
#include "cli/parse/OptionValues.h"
#include "core/base/Format.h"

namespace qv {
namespace {

constexpr std::size_t kMaxOpenFiles = 4096;
constexpr std::size_t kMaxSearchText = 4096;

cli::Refusal refuse(std::u16string message) {
  return cli::Refusal{std::move(message)};
}

}  // namespace

// The checks run in a fixed order and the first refusal is returned, so moving one changes which
// message a command line with several mistakes gets.
cli::HandlerResult parseOpenOptions(const cli::ParsedArgs& args, std::uint8_t /*mode*/) {
  // One "-" anywhere among the names decides the whole request, before any option is looked at.
  for (const auto& positional : args.positionals()) {
    if (positional == u"-")
      return cli::Request(cli::NotImplementedRequest{u"open - (standard input)", false});
  }
  cli::OpenRequest request;
  request.files = args.positionals();
  if (args.has(u"follow") && args.has(u"paused")) return refuse(u"--follow and --paused cannot be combined");
  // With neither switch, live keeps its default, so a request can still differ from an explicit
  // --follow or --paused.
  if (args.has(u"follow")) request.live = true;
  if (args.has(u"paused")) request.live = false;

  if (auto read = cli::readInto(request.encoding, cli::encodingOption(args, u"encoding")); !read)
    return refuse(read.problem());
  if (auto read = cli::readInto(request.format, cli::formatOption(args, u"format")); !read)
    return refuse(read.problem());

  // Lines count from 1 and the upper bound is the largest 64-bit value, so a readable number is
  // refused only when it is 0.
  if (auto read = cli::readInto(request.line, cli::numberOption(args, u"line", 1, cli::kUnboundedNumber));
      !read)
    return refuse(read.problem());
  if (auto read = cli::readInto(request.offset, cli::byteCountOption(args, u"offset")); !read)
    return refuse(read.problem());
  if (request.line && request.offset) return refuse(u"--line and --offset cannot be combined");

  request.search = args.value(u"search");
  request.regex = args.has(u"regex");
  request.caseSensitive = args.has(u"case-sensitive");
  // An empty --search text still counts as given here.
  if ((request.regex || request.caseSensitive) && !request.search) {
    return refuse(u"--regex and --case-sensitive apply to --search <text>");
  }
  if (request.search && request.search->size() > kMaxSearchText) return refuse(u"--search text is too long");

  if (args.has(u"split-right") && args.has(u"split-below")) {
    return refuse(u"--split-right and --split-below cannot be combined");
  }
  // 0 leaves the view unsplit, 1 is right, 2 is below.
  request.split = args.has(u"split-right") ? 1 : args.has(u"split-below") ? 2 : 0;
  if (args.has(u"activate") && args.has(u"no-activate")) {
    return refuse(u"--activate and --no-activate cannot be combined");
  }
  // Activation is the default, so --activate matters only for the conflict check above.
  request.activate = !args.has(u"no-activate");
  // Exactly 4096 files are accepted.
  if (request.files.size() > kMaxOpenFiles)
    return refuse(format(u"too many files (at most {})", kMaxOpenFiles));
  return cli::Request(std::move(request));
}

}  // namespace qv
