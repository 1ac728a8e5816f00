#include <unistd.h>

#include <cerrno>

#include "cli/output/CliOutput.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::size_t kMaxWriteBytes = 1'048'576;

}  // namespace

// A failed or empty write ends the text silently: output never changes a command's exit code.
void writeUtf8To(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min(kMaxWriteBytes, bytes.size() - done);
    const ssize_t written = ::write(fd, bytes.data() + done, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

namespace {

void writeAll(int fd, std::u16string_view text) {
  if (text.empty()) return;
  writeUtf8To(fd, utf16ToUtf8(text));
}

}  // namespace

StdCliOutput::StdCliOutput() = default;

// Writes go straight to the descriptors, so nothing is left to flush.
StdCliOutput::~StdCliOutput() = default;

void StdCliOutput::writeOut(std::u16string_view text) {
  writeAll(STDOUT_FILENO, text);
}

void StdCliOutput::writeErr(std::u16string_view text) {
  writeAll(STDERR_FILENO, text);
}

}  // namespace qv
