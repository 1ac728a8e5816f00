// The open step: up to eight reads of 1 MiB per slice, each complete line checked as it arrives, the
// counts checked at the end of the file, then the sources checked against the disk in batches.

#include <fcntl.h>

#include "core/base/Format.h"
#include "core/system/FileCalls.h"
#include "core/text/utf/Utf.h"
#include "search/results/SavedResultsLines.h"
#include "search/results/SavedResultsParse.h"
#include "search/results/SavedResultsTask.h"
#include "sources/descriptor/SourceStillMatches.h"

namespace qv {
namespace {

// Together with the eight reads below, one slice takes in at most 8 MiB, so a file at the size
// limit of 512 MiB needs at least 64 slices.
constexpr std::size_t kSavedReadBytes = 1'048'576;
constexpr int kSavedReadsPerSlice = 8;
constexpr std::uint64_t kSavedMaxFileBytes = 536'870'912;
// Measured on the unfinished tail left in `input` once the complete lines are taken out, so a file
// with no line feeds is refused instead of gathering in memory up to the file limit.
constexpr std::size_t kSavedMaxLineBytes = 4'194'304;
constexpr std::uint64_t kSavedSourcesPerSlice = 256;
// A line after the header is a sequence only if it begins with exactly these characters; every
// other line goes to the result parser.
constexpr std::u16string_view kSavedSequencePrefix = u"{\"q\":";

bool refuseSavedFile(SavedResultsTask& task, std::u16string_view why) {
  return task.finish(false, false, format(u"Not usable saved results: {}", why));
}

// One line of bytes without its line feed; false when it ended the task.
bool takeSavedLine(SavedResultsTask& task, std::string_view bytes) {
  // Lines ending in CR LF are accepted too, and blank lines are skipped wherever they stand, even
  // before the header.
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  if (bytes.empty()) return true;
  const std::u16string line = utf8ToUtf16(bytes);
  if (!task.headerRead) {
    auto header = parseSavedResultsHeader(line);
    if (!header) return refuseSavedFile(task, header.problem());
    task.header = std::move(*header);
    task.headerRead = true;
    task.results.reserve(task.header.stored);
    return true;
  }

  const std::uint64_t steps = task.header.steps;
  const std::uint64_t sequencesRead = task.sequences.size();
  const std::uint64_t resultsRead = task.results.size();
  // With 3 steps, the line with q 1 is accepted only when one sequence and three results have been
  // read, so every earlier sequence must be full before the next begins.
  if (std::u16string_view(line).starts_with(kSavedSequencePrefix)) {
    auto sequence = parseSavedSequence(line);
    if (!sequence)
      return refuseSavedFile(task, format(u"sequence {}: {}", sequencesRead + 1, sequence.problem()));
    const bool inPlace = steps != 0 && sequence->q == sequencesRead &&
                         sequencesRead < task.header.sequences && resultsRead == steps * sequencesRead;
    if (!inPlace) return refuseSavedFile(task, u"a sequence out of place");
    task.sequences.push_back(std::move(*sequence));
    return true;
  }

  // Tested before parsing, so `results` never grows past the count in the header.
  if (resultsRead >= task.header.stored) return refuseSavedFile(task, u"more results than the header says");
  auto result = parseSavedResultLine(line, task.header.sources.size());
  if (!result) return refuseSavedFile(task, format(u"result {}: {}", resultsRead + 1, result.problem()));
  // The member's place follows from the counts alone. With 3 steps, 2 sequences and 4 results
  // read, the next line must carry g 1 and k 4 - 3 * 1 = 1.
  if (steps != 0) {
    const bool inSequence = sequencesRead > 0 && result->g == sequencesRead - 1 &&
                            result->k == resultsRead - steps * (sequencesRead - 1);
    if (!inSequence)
      return refuseSavedFile(task, format(u"member {} is not in its sequence", resultsRead + 1));
  } else if (result->g != kSavedResultNoSequence) {
    return refuseSavedFile(task, u"a sequence member in saved results of records");
  }
  task.results.push_back(std::move(*result));
  return true;
}

// Hands every complete line of `input` to the line handler; false when the task ended.
bool takeSavedLines(SavedResultsTask& task) {
  // The views handed on point into `input`, so the line handler must not change it. The consumed
  // part is erased once after the loop, which moves the unfinished tail to the front a single time
  // per read.
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = task.input.find('\n', start);
    if (feed == std::string::npos) break;
    if (!takeSavedLine(task, std::string_view(task.input).substr(start, feed - start))) return false;
    start = feed + 1;
  }
  task.input.erase(0, start);
  if (task.input.size() > kSavedMaxLineBytes) return refuseSavedFile(task, u"a line is too long");
  return true;
}

}  // namespace

bool readSavedResults(SavedResultsTask& task) {
  // The file is opened in the first slice and closed at its end. Without the `atEnd` test, the
  // later slices that only check sources would open it again.
  if (!task.atEnd && !task.file) {
    auto opened = sys::openFile(task.path, O_RDONLY, 0, "saved results");
    if (!opened)
      return task.finish(false, false,
                         format(u"Could not open {}: {}", task.path, errorText(opened.error())));
    task.file = std::move(*opened);
  }

  if (!task.atEnd) {
    std::string buffer(kSavedReadBytes, '\0');
    for (int read = 0; read < kSavedReadsPerSlice && !task.atEnd; ++read) {
      auto got = sys::readSome(task.file.get(), buffer.data(), buffer.size(), "saved results");
      if (!got)
        return task.finish(false, false, format(u"Could not read {}: {}", task.path, errorText(got.error())));
      // Counted before the bytes are appended, so nothing beyond the limit is parsed. The outcome
      // reports the same total.
      task.bytes += *got;
      if (task.bytes > kSavedMaxFileBytes) {
        return task.finish(false, false, u"The file is larger than saved results can be");
      }
      if (*got == 0) task.atEnd = true;
      task.input.append(buffer.data(), *got);
      if (!takeSavedLines(task)) return false;
      // What remains at the end is a last line without a line feed, and it is handled like any
      // other. `input` is cleared because a moved-from string has no guaranteed content.
      if (task.atEnd && !task.input.empty()) {
        const std::string last = std::move(task.input);
        task.input.clear();
        if (!takeSavedLine(task, last)) return false;
      }
    }
    if (!task.atEnd) return true;

    task.file.reset();
    if (!task.headerRead) return refuseSavedFile(task, u"the file is empty");
    // The line checks only keep the counts from going over the header's; this test catches a file
    // that ends early, even one cut exactly between two lines.
    if (task.results.size() != task.header.stored || task.sequences.size() != task.header.sequences) {
      return refuseSavedFile(task, format(u"the file holds {} of its {} results (cut short?)",
                                          task.results.size(), task.header.stored));
    }
  }

  const std::uint64_t sourceCount = task.header.sources.size();
  // `nextSourceCheck` lives in the task and carries the position from slice to slice, while
  // `checked` bounds one slice: 600 sources take 256, 256 and 88. Event sources use up a turn too,
  // though they are not compared.
  for (std::uint64_t checked = 0; task.nextSourceCheck < sourceCount && checked < kSavedSourcesPerSlice;
       ++checked) {
    const SavedResultsSource& source = task.header.sources[task.nextSourceCheck++];
    if (source.event) continue;
    // A source that differs is counted but does not refuse the file; the results still open, and
    // the count goes along with them.
    if (!sourceStillMatches(source.uri, fileIdentityOfSaved(source.identity), source.end))
      ++task.changedSources;
  }
  if (task.nextSourceCheck < sourceCount) return true;
  return task.finish(true, false, u"");
}

}  // namespace qv
