#include "cli/parse/OutputOfArguments.h"

#include "cli/parse/OutputFormatName.h"

namespace qv::cli {

OutputFormat outputOfArguments(const std::vector<std::u16string>& arguments) {
  OutputFormat output = OutputFormat::Text;
  for (std::size_t i = 0; i < arguments.size() && arguments[i] != u"--"; ++i) {
    std::u16string_view value;
    if (arguments[i] == u"--output" && i + 1 < arguments.size()) {
      value = arguments[i + 1];
    } else if (arguments[i].starts_with(u"--output=")) {
      value = std::u16string_view(arguments[i]).substr(9);
    }
    // A refusal is written as text, JSON or JSON lines; CSV has no form for it.
    const std::optional<OutputFormat> named = outputFormatNamed(value);
    if (named == OutputFormat::Json || named == OutputFormat::Jsonl) output = *named;
  }
  return output;
}

}  // namespace qv::cli
