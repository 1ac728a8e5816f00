#pragma once
// Helpers of the command-line tests: parsing from narrow texts and an output that keeps what was
// written.

#include <string>
#include <variant>
#include <vector>

#include "cli/output/CliOutput.h"
#include "cli/parse/CommandLineParser.h"
#include "core/text/utf/Utf.h"

namespace qv::test {

inline std::vector<std::u16string> wideArguments(const std::vector<std::string>& arguments) {
  std::vector<std::u16string> wide;
  for (const auto& argument : arguments) wide.push_back(utf8ToUtf16(argument));
  return wide;
}

// The arguments as one line, to label a failing case.
inline std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

inline std::variant<cli::ParsedCommandLine, cli::CliError> parse(const std::vector<std::string>& arguments) {
  return parseCommandLine(wideArguments(arguments));
}

class CapturedOutput : public CliOutput {
 public:
  void writeOut(std::u16string_view text) override { out += utf16ToUtf8(text); }
  void writeErr(std::u16string_view text) override { err += utf16ToUtf8(text); }
  std::string out;
  std::string err;
};

}  // namespace qv::test
