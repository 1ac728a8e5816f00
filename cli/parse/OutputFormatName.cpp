/*
 * Turns the text given for the output option into a format by lowering it and scanning a small
 * table, so an empty text matches no entry and gives none.
 */
#include "cli/parse/OutputFormatName.h"

#include <array>
#include <utility>

#include "core/text/find/CaseText.h"

namespace qv::cli {

std::optional<OutputFormat> outputFormatNamed(std::u16string_view name) {
  constexpr std::array<std::pair<std::u16string_view, OutputFormat>, 4> kNames = {{
      {u"text", OutputFormat::Text},
      {u"json", OutputFormat::Json},
      {u"jsonl", OutputFormat::Jsonl},
      {u"csv", OutputFormat::Csv},
  }};
  const std::u16string lowered = toLowerAscii(name);
  for (const auto& [text, format] : kNames)
    if (lowered == text) return format;
  return std::nullopt;
}

}  // namespace qv::cli
