// Every line family's parser on arbitrary text: no crash, no read past the line, fields whose ranges
// stay inside the line, and the embedded-JSON finder answering with a range of the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/extraction/FieldBuilding.h"
#include "formats/families/DelimitedFamily.h"
#include "formats/profile/FormatContext.h"

namespace {

constexpr qv::FormatKind kKinds[] = {
    qv::kFormatCsv,          qv::kFormatTsv,        qv::kFormatIis,          qv::kFormatPgCsv,
    qv::kFormatLogfmt,       qv::kFormatIni,        qv::kFormatProperties,   qv::kFormatEnv,
    qv::kFormatSyslog3164,   qv::kFormatSyslog5424, qv::kFormatApacheCommon, qv::kFormatApacheCombined,
    qv::kFormatMySqlGeneral, qv::kFormatCef,        qv::kFormatLeef,         qv::kFormatFix,
    qv::kFormatHl7,          qv::kFormatX12,        qv::kFormatEdifact,
};

void check(const qv::ParsedRecord& record, std::u16string_view line) {
  for (const auto& field : record.fields) {
    if (field.valueEnd > line.size() || field.valueBegin > field.valueEnd) std::abort();
    if (field.keyEnd > line.size() || field.keyBegin > field.keyEnd) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const qv::FormatKind kind = kKinds[data[0] % std::size(kKinds)];
  // Most interesting inputs are ASCII: one byte per unit; the sample prepares the context (header
  // line, W3C directives, interchange separators).
  std::u16string text(data + 1, data + size);
  std::u16string_view sample = text;
  std::size_t lineBreak = sample.find(u'\n');
  std::u16string_view line = lineBreak == sample.npos ? sample : sample.substr(lineBreak + 1);

  qv::FormatContext context = qv::makeFormatContext(kind, sample, {});
  qv::ParsedRecord record;
  context.parseLine(line, record);
  check(record, line);

  if (auto json = qv::findEmbeddedJson(text)) {
    if (json->first >= json->second || json->second > text.size()) std::abort();
  }
  return 0;
}
