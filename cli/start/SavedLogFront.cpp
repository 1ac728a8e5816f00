#include "cli/start/SavedLogFront.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands/EventQueryAnswer.h"
#include "cli/parse/CommandModes.h"
#include "cli/parse/EventSourceText.h"
#include "cli/parse/OutputFormatName.h"
#include "cli/start/CommandsHandOver.h"
#include "cli/start/FrontReadGuard.h"
#include "cli/text/ExitCode.h"
#include "core/base/AddressSanitizer.h"
#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "sources/file/PathHelpers.h"

namespace qv::app {
namespace {

// Up to this size a log is read in this process, which costs a fraction of starting a reader; a larger
// one by the reader executable, whose allocator reads it faster.
constexpr std::uint64_t kReadHereMostBytes = 128 << 10;

// A small log's read takes from 300 KiB to about a megabyte of heap, the library's blocks of a few dozen
// bytes above all, and the first touch of each page costs a fault that takes longer than the bytes'
// use: the heap's first 768 KiB are made present in one call instead and kept for the read. A page
// made present and never used costs about half a fault, so the few-record logs are not given more.
constexpr std::size_t kPresentHeapBytes = 768 << 10;
constexpr int kKeptHeapBytes = 64 << 20;

void makeHeapPresent() {
  if (kAddressSanitizer) return;  // the sanitizer's allocator keeps a heap of its own
  // A block this large from the heap rather than a mapping of its own, and the heap not given back
  // while the process lives.
  (void)::mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kPresentHeapBytes));
  (void)::mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
  void* block = std::malloc(kPresentHeapBytes);
  if (block == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::getpagesize());
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = (start + kPresentHeapBytes) & ~(page - 1);
  // A system without it (before Linux 5.14) faults the pages in one at a time, as without this call.
  (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
  std::free(block);
}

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

// The answer's text in the order it was written, for standard output and standard error: kept as the
// UTF-8 it is printed as, which is half the size of its UTF-16.
class KeptCliOutput final : public CliOutput {
 public:
  void writeOut(std::u16string_view text) override { pieces_.emplace_back(STDOUT_FILENO, utf16ToUtf8(text)); }
  void writeErr(std::u16string_view text) override { pieces_.emplace_back(STDERR_FILENO, utf16ToUtf8(text)); }

  void print() const {
    for (const auto& [descriptor, bytes] : pieces_) writeUtf8To(descriptor, bytes);
  }

 private:
  std::vector<std::pair<int, std::string>> pieces_;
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

std::optional<int> answerSavedLogQuery(const std::string& programPath, const FrontSavedLogQuery& query,
                                       const CommandsHandOver& handOver) {
  // Anything but a file (a pipe above all, whose bytes a first reading would take) is left untouched.
  struct stat facts {};
  if (::stat(query.path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  const bool readHere = static_cast<std::uint64_t>(facts.st_size) <= kReadHereMostBytes;
  setEvtxReaderInProcess(readHere);
  if (!readHere) setEvtxReaderExecutable(evtxReaderBeside(programPath));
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

  // Declared in this order so that a failed read is let go while the guard still holds.
  std::optional<FrontReadGuard> guard;
  std::unique_ptr<IEventChannel> channel;
  KeptCliOutput kept;
  int code = cli::OperationFailed;
  if (readHere) makeHeapPresent();
  try {
    if (readHere) guard.emplace(handOver);
    auto opened = openEvtxChannel(request.source);
    if (!opened) return std::nullopt;
    channel = std::move(*opened);
    code = answerEventQuery(parsed, request, *channel, {}, kept);
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // past the memory limit: the full program's reader says so
  }
  if (code != cli::Success && code != cli::NoMatch) return std::nullopt;
  // Printing may wait on a slow reader of the output: past the guard, which would hand a whole answer
  // over again.
  guard.reset();
  kept.print();
  // Read here, the process ends now: freeing what the library read costs more than a small log's query,
  // and the system takes it back at once. A reader process is ended and waited for as usual; a sanitizer
  // build frees everything for its leak check.
  if (readHere && !kAddressSanitizer) ::_exit(code);
  return code;
}

}  // namespace qv::app
