/*
 * Gathers a file's text chunk by chunk and, as a separate step, finds one number in such a text.
 * The search takes text and not a path, so one read can serve many lookups.
 */
#include "os/statistics/ProcText.h"

#include <fcntl.h>

#include "core/system/FileCalls.h"

namespace qv::os {

namespace {

constexpr std::size_t kProcTextLimit = 1u << 20;
constexpr std::size_t kProcTextChunk = 4096;

}  // namespace

Result<std::string> readProcText(std::u16string_view path, const char* context) {
  auto file = sys::openFile(path, O_RDONLY, 0, context);
  if (!file) return file.error();
  std::string text;
  char chunk[kProcTextChunk];
  // The limit is tested before each read, so after short reads the text can pass it by up to 4095
  // bytes. A longer file is cut without an error.
  while (text.size() < kProcTextLimit) {
    auto got = sys::readSome(file->get(), chunk, sizeof chunk, context);
    if (!got) return got.error();
    if (*got == 0) break;
    text.append(chunk, *got);
  }
  return text;
}

std::optional<std::uint64_t> procFieldNumber(std::string_view text, std::string_view name) {
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    // The colon must follow at once, so a longer name with the same beginning does not match. The
    // size test comes first because it makes that index valid.
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
      std::size_t pos = name.size() + 1;
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      // The first line with the name decides; later ones are not tried.
      if (pos >= line.size() || line[pos] < '0' || line[pos] > '9') return std::nullopt;
      std::uint64_t value = 0;
      for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
        const std::uint64_t digit = static_cast<std::uint64_t>(line[pos] - '0');
        // Tested before multiplying: 1844674407370955161 may take a 5, which gives UINT64_MAX, but
        // a 6 ends in nothing.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
      }
      return value;
    }
    lineStart = lineEnd + 1;
  }
  return std::nullopt;
}

}  // namespace qv::os
