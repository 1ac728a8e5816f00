/*
 * Replaces an "@file" argument with the arguments read from that file, at the same position, so
 * the order of the command line is kept. expandResponseFiles reads the bytes, and
 * splitResponseFile decodes them and cuts them into lines. The first failure ends the expansion
 * with an error instead of a partial list.
 */
#include "cli/parse/ResponseFiles.h"

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"

namespace qv {
namespace cli {

namespace {

std::u16string decodeResponseFile(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    // Requiring a full pair drops an odd last byte instead of reading past the end. The low byte
    // comes first: 41 00 becomes 0x0041.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  return utf8ToUtf16(bytes);
}

}  // namespace

std::vector<std::u16string> splitResponseFile(std::string_view bytes) {
  const std::u16string text = decodeResponseFile(bytes);
  std::vector<std::u16string> arguments;
  std::size_t start = 0;
  // The last line needs no newline: end becomes the text size, start then passes it and the loop
  // stops.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view line(text.data() + start, end - start);
    while (!line.empty() && (line.back() == u'\t' || line.back() == u'\r' || line.back() == u' ')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == u'\t' || line.front() == u' ')) line.remove_prefix(1);
    if (!line.empty() && line.front() != u'#') arguments.emplace_back(line);
    start = end + 1;
  }
  return arguments;
}

}  // namespace cli

std::variant<std::vector<std::u16string>, cli::CliError> expandResponseFiles(
    const std::vector<std::u16string>& arguments) {
  std::vector<std::u16string> expanded;
  bool optionsEnded = false;
  for (const std::u16string& argument : arguments) {
    // A lone "@" is too short to name a file and stays an ordinary argument, as does whatever
    // follows "--".
    if (optionsEnded || argument.size() < 2 || argument.front() != u'@') {
      if (argument == u"--") optionsEnded = true;
      expanded.push_back(argument);
      continue;
    }
    const std::u16string name = argument.substr(1);
    const auto bytes = readFileBytes(name, kMaxResponseFileBytes);
    if (!bytes) {
      return cli::CliError{format(u"cannot read response file '{}': {}", name, errorText(bytes.error())),
                           {},
                           cli::statusForErrorKind(bytes.error().kind)};
    }
    // The lines are appended as they are: one that itself starts with "@" is not opened in turn.
    std::vector<std::u16string> lines = cli::splitResponseFile(*bytes);
    // Arguments collected earlier count too, so several files share one limit.
    if (expanded.size() + lines.size() > kMaxResponseArguments) {
      return cli::CliError{u"too many arguments in response files (limit 100000)", {}, cli::InvalidArguments};
    }
    for (std::u16string& line : lines) expanded.push_back(std::move(line));
  }
  return expanded;
}

}  // namespace qv
