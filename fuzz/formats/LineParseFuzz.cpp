// The one entry point over every built-in kind on arbitrary text: the first byte picks the kind (its top
// bit reads the rest as UTF-16 units rather than one unit per byte). No crash, no hang, fields and colour
// spans inside the text, and the answer left in the record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/json/JsonTokenizer.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace {

std::shared_ptr<const qv::CompiledFormat> customProfile() {
  static const std::shared_ptr<const qv::CompiledFormat> compiled = [] {
    qv::FormatDefinition definition;
    definition.id = u"fuzz.lines";
    definition.envelope = u"^(?<time>\\S+) \\[(?<level>[A-Z]+)\\] (?<msg>.*)$";
    for (std::u16string_view id : {u"time", u"level", u"msg"}) {
      qv::FieldDefinition field;
      field.id = id;
      field.groupName = id;
      definition.fields.push_back(field);
    }
    definition.renumberPaths();
    return qv::checkFormatProfile(std::move(definition));
  }();
  return compiled;
}

std::u16string decode(const std::uint8_t* data, std::size_t size, bool wide) {
  if (!wide) return std::u16string(data, data + size);
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  return text;
}

void check(bool answer, const qv::ParsedRecord& record, qv::FormatKind kind, std::u16string_view text) {
  if (answer != record.parsed || record.kind != kind) std::abort();
  for (const auto& field : record.fields) {
    if (field.valueEnd > text.size() || field.valueBegin > field.valueEnd) std::abort();
    if (field.keyEnd > text.size() || field.keyBegin > field.keyEnd) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto kind = static_cast<qv::FormatKind>((data[0] & 0x7F) % qv::kBuiltinFormatCount);
  const std::u16string text = decode(data + 1, size - 1, (data[0] & 0x80) != 0);
  std::u16string_view all = text;
  // The head of the text prepares the context (header lines, directives, separators, learnt layouts);
  // the rest is the record.
  const std::size_t lineBreak = all.find(u'\n');
  const std::u16string_view record = lineBreak == all.npos ? all : all.substr(lineBreak + 1);

  qv::FormatContextOptions options;
  options.pattern = u"(?<time>\\S+) (?<level>[A-Z]+) (?<msg>.*)";
  qv::FormatContext context = qv::makeFormatContext(kind, all, options);
  if (kind == qv::kFormatCustom) context.attachCustomFormat(customProfile(), all);

  qv::ParsedRecord parsed;
  check(context.parseLine(record, parsed), parsed, kind, record);
  check(context.parseLine(all, parsed), parsed, kind, all);

  qv::MarkupState markup;
  std::vector<qv::JsonSpan> spans;
  for (std::u16string_view line : {all.substr(0, lineBreak == all.npos ? all.size() : lineBreak), record}) {
    spans.clear();
    context.lineSpans(line, markup, parsed, spans);
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (spans[i].end > line.size() || spans[i].start > spans[i].end) std::abort();
      if (i > 0 && spans[i].start < spans[i - 1].start) std::abort();
    }
  }
  return 0;
}
