#include "cli/parse/OutputOfArguments.h"

#include "core/text/CaseText.h"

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
    const std::u16string lower = toLowerAscii(value);
    if (lower == u"json") output = OutputFormat::Json;
    if (lower == u"jsonl") output = OutputFormat::Jsonl;
  }
  return output;
}

}  // namespace qv::cli
