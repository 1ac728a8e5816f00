#include "cli/start/SavedLogFront.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cli/commands/EventQueryAnswer.h"
#include "cli/parse/CommandModes.h"
#include "cli/parse/EventSourceText.h"
#include "cli/parse/OutputFormatName.h"
#include "cli/text/ExitCode.h"
#include "core/system/PrivateProgram.h"
#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/evtx/EvtxReaderChild.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "sources/file/PathHelpers.h"

namespace qv::app {
namespace {

// Up to this size a log is read by a fork of this process, which starts in a fraction of the reader
// executable's time; a larger one by the executable, whose allocator reads it faster.
constexpr std::uint64_t kForkedReaderMostBytes = 128 << 10;

// What the command line's parser reads as a saved log by its path: a name ending in .evtx that is
// neither an option, a response file nor an event source address.
bool isSavedLogPath(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('@')) return false;
  const std::u16string path = utf8ToUtf16(text);
  return cli::isSavedLogPathText(path) && !cli::isEventSourceAddress(path);
}

// The count of --last as the full program takes it, written plainly (1 to kMaxLastCount).
std::optional<std::uint32_t> lastCount(std::string_view text) {
  if (text.empty() || text.front() == '0') return std::nullopt;
  std::uint32_t count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::uint32_t>(c - '0');
    if (count > cli::modes::kMaxLastCount) return std::nullopt;
  }
  return count;
}

// The answer's text in the order it was written, for standard output and standard error.
class KeptCliOutput final : public CliOutput {
 public:
  void writeOut(std::u16string_view text) override { pieces_.emplace_back(true, std::u16string(text)); }
  void writeErr(std::u16string_view text) override { pieces_.emplace_back(false, std::u16string(text)); }

  void print() {
    StdCliOutput out;
    for (const auto& [standardOutput, text] : pieces_) {
      if (standardOutput)
        out.writeOut(text);
      else
        out.writeErr(text);
    }
  }

 private:
  std::vector<std::pair<bool, std::u16string>> pieces_;
};

}  // namespace

std::optional<FrontSavedLogQuery> plainSavedLogQuery(int argc, const char* const* argv,
                                                     const char* const* environment) {
  if (argc < 4 || std::string_view(argv[1]) != "eventlog" || std::string_view(argv[2]) != "query")
    return std::nullopt;
  for (const char* const* variable = environment; variable != nullptr && *variable != nullptr; ++variable) {
    if (std::string_view(*variable).starts_with("VARNEK_")) return std::nullopt;
  }
  FrontSavedLogQuery query;
  bool pathGiven = false;
  // Anything else, an option given twice or a combination the full program refuses included, is the full
  // program's to answer or refuse.
  for (int i = 3; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--all-history" && !query.allHistory && !query.last) {
      query.allHistory = true;
    } else if (argument == "--xml" && !query.xml) {
      query.xml = true;
    } else if (argument == "--last" && hasValue && !query.allHistory && !query.last) {
      query.last = lastCount(argv[++i]);
      if (!query.last) return std::nullopt;
    } else if (argument == "--output" && hasValue && !query.output) {
      // Only a name as the help writes it; any other spelling is the full program's to read.
      const std::string_view name = argv[++i];
      if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return std::nullopt;
      query.output = cli::outputFormatNamed(utf8ToUtf16(name));
      if (!query.output) return std::nullopt;
    } else if (!pathGiven && isSavedLogPath(argument)) {
      query.path = std::string(argument);
      pathGiven = true;
    } else {
      return std::nullopt;
    }
  }
  if (!pathGiven) return std::nullopt;
  return query;
}

std::optional<int> answerSavedLogQuery(const std::string& programPath, const FrontSavedLogQuery& query) {
  // Anything but a file (a pipe above all, whose bytes a first reading would take) is left untouched.
  struct stat facts {};
  if (::stat(query.path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  setEvtxReaderExecutable(evtxReaderBeside(programPath));
  if (static_cast<std::uint64_t>(facts.st_size) <= kForkedReaderMostBytes)
    setEvtxReaderForked(&runEvtxReaderChild);
  // The request the parser makes of this command line.
  cli::EventLogRequest request;
  request.mode = cli::modes::kEventLogQuery;
  request.positionals = {utf8ToUtf16(query.path)};
  request.history = query.allHistory ? cli::EventHistoryKind::All : cli::EventHistoryKind::Newest;
  request.count = query.last.value_or(cli::modes::kEventQueryDefaultCount);
  request.xml = query.xml;
  request.source.kind = EventLogSourceKind::LogFile;
  request.source.path = fullPathName(request.positionals.front());
  cli::ParsedCommandLine parsed;
  if (query.output) {
    parsed.global.output = *query.output;
    parsed.global.outputGiven = true;
  }
  parsed.request = request;

  auto opened = openEvtxChannel(request.source);
  if (!opened) return std::nullopt;
  KeptCliOutput kept;
  const int code = answerEventQuery(parsed, request, **opened, {}, kept);
  if (code != cli::Success && code != cli::NoMatch) return std::nullopt;
  kept.print();
  return code;
}

int handOverToCommands(const std::string& programPath, int argc, char** argv) {
  const std::optional<std::string> commands = sys::privateProgramBeside(programPath, kCommandsProgram);
  if (!commands) {
    const std::string text = "Error: Varnek cannot start: " + std::string(kCommandsProgram) +
                             " is neither beside " + programPath + " nor in ../libexec/varnek\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    return cli::OperationFailed;
  }
  // The program name the user gave stays first.
  std::vector<std::string> fixed = {argc > 0 ? std::string(argv[0]) : programPath,
                                    std::string(kFrontStartRole), programPath};
  std::vector<char*> command;
  for (std::string& argument : fixed) command.push_back(argument.data());
  for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
  command.push_back(nullptr);
  ::execv(commands->c_str(), command.data());
  const std::string text =
      "Error: Varnek cannot start (" + std::string(std::strerror(errno)) + "): " + *commands + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
  return cli::OperationFailed;
}

}  // namespace qv::app
