// The JSON record parser of every JSON kind on arbitrary lines: no crash, no runaway recursion, fields
// inside the line, and a failure that says where.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/families/JsonFamily.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace {

constexpr qv::FormatKind kKinds[] = {qv::kFormatJson, qv::kFormatJsonl, qv::kFormatDocker, qv::kFormatClef,
                                     qv::kFormatPgJson};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const qv::FormatContext contexts[] = {
      qv::makeFormatContext(kKinds[0], {}, {}), qv::makeFormatContext(kKinds[1], {}, {}),
      qv::makeFormatContext(kKinds[2], {}, {}), qv::makeFormatContext(kKinds[3], {}, {}),
      qv::makeFormatContext(kKinds[4], {}, {})};
  const qv::FormatContext& context = contexts[data[0] % std::size(kKinds)];
  // Even sizes are read as UTF-16 units (surrogates and all), odd ones one unit per byte.
  std::u16string line;
  if (size % 2 == 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2)
      line.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    line.assign(data + 1, data + size);
  }

  qv::ParsedRecord record;
  record.kind = context.kind;
  const bool parsed = qv::formats::parseJsonFamily(context, line, record);
  if (parsed != record.parsed) std::abort();
  if (!parsed && record.message.empty()) std::abort();
  if (record.problemPosition > line.size()) std::abort();
  for (const auto& field : record.fields) {
    if (field.valueEnd > line.size() || field.valueBegin > field.valueEnd) std::abort();
    if (field.keyEnd > line.size() || field.keyBegin > field.keyEnd) std::abort();
  }
  return 0;
}
