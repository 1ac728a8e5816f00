/*
 * Reads and writes format samples as JSON, either as a file of their own or as a member of an
 * exported definition. Both writers build the list through samplesToJson, and the reader looks at
 * no root member but `samples`. The limits on sample count and text length hold in both
 * directions. Structural errors fail the whole read, while unsuitable list elements are skipped.
 */
#include "formats/samples/SamplesFile.h"

#include "core/json/JsonParser.h"
#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"
#include "formats/profile/ProfileMembers.h"
#include "formats/profile/ProfileWriter.h"

namespace qv {

namespace {

constexpr std::size_t kMaxSamplesTextBytes = 16'777'216;
constexpr JsonLimits kSamplesJsonLimits{16'777'216, 32, 200'000};
constexpr double kMaxExpectedRecords = 100'000;

// Cut to the sample limit without leaving half a surrogate pair at the end.
std::u16string cutSampleText(std::u16string_view text) {
  if (text.size() <= kMaxSampleTextLength) return std::u16string(text);
  std::size_t keep = kMaxSampleTextLength;
  // With a high surrogate as the last unit to keep, 65,535 units remain instead of 65,536.
  if (isHighSurrogate(text[keep - 1])) --keep;
  return std::u16string(text.substr(0, keep));
}

FormatSample readSample(const JsonValue& object) {
  FormatSample sample;
  sample.name = optionalTextMember(object, u"name");
  sample.text = cutSampleText(optionalTextMember(object, u"text"));
  sample.fileName = optionalTextMember(object, u"fileName");
  sample.expectedType = optionalTextMember(object, u"expectedType");
  const JsonValue* records = object.find(u"expectedRecords");
  // A missing, non-numeric or out-of-range count leaves 0, which means any number of records. The
  // range is tested before the cast, so 0.5 is refused and 2.7 becomes 2.
  if (records != nullptr && records->kind == JsonValueKind::Number && records->number >= 1 &&
      records->number <= kMaxExpectedRecords) {
    sample.expectedRecords = static_cast<std::uint64_t>(records->number);
  }
  return sample;
}

}  // namespace

Result<std::vector<FormatSample>> readSamplesFile(std::string_view utf8) {
  // The byte order mark goes first, so it neither counts towards the size limit nor reaches the
  // parser.
  if (utf8.starts_with(kUtf8Bom)) utf8.remove_prefix(kUtf8Bom.size());
  if (utf8.size() > kMaxSamplesTextBytes)
    return makeError(ErrorKind::LimitExceeded, "samples: file too large");
  JsonParseResult parsed = parseJson(utf8ToUtf16(utf8), kSamplesJsonLimits);
  if (!parsed.node) return makeError(ErrorKind::InvalidData, "samples: not valid JSON");
  if (parsed.node->kind != JsonKind::Object)
    return makeError(ErrorKind::InvalidData, "samples: not an object");
  const JsonValue root = jsonValueFromNode(*parsed.node);
  std::vector<FormatSample> samples;
  // This points into root, which must therefore outlive the loop below.
  const JsonValue* list = root.find(u"samples");
  if (list == nullptr) return samples;
  if (list->kind != JsonValueKind::Array) return makeError(ErrorKind::InvalidData, "samples: not a list");
  for (const JsonValue& element : list->elements) {
    // Counts the samples kept, not the elements seen: skipped non-objects use up none of the 200
    // places.
    if (samples.size() == kMaxFormatSamples) break;
    if (element.kind == JsonValueKind::Object) samples.push_back(readSample(element));
  }
  return samples;
}

JsonValue samplesToJson(std::span<const FormatSample> samples) {
  JsonValue list = JsonValue::ofArray();
  for (std::size_t i = 0; i < samples.size() && i < kMaxFormatSamples; ++i) {
    const FormatSample& sample = samples[i];
    JsonValue object;
    object.setMember(u"name", JsonValue::ofText(sample.name));
    object.setMember(u"text", JsonValue::ofText(cutSampleText(sample.text)));
    // Members at their default are left out, since reading a sample without them gives the same
    // empty text or 0. Name and text are written even when empty.
    if (!sample.fileName.empty()) object.setMember(u"fileName", JsonValue::ofText(sample.fileName));
    if (!sample.expectedType.empty())
      object.setMember(u"expectedType", JsonValue::ofText(sample.expectedType));
    if (sample.expectedRecords != 0) {
      object.setMember(u"expectedRecords",
                       JsonValue::ofInteger(static_cast<std::int64_t>(sample.expectedRecords)));
    }
    list.elements.push_back(std::move(object));
  }
  return list;
}

std::string writeSamplesFile(std::span<const FormatSample> samples) {
  JsonValue root;
  // With no samples the member is still written, as an empty list.
  root.setMember(u"samples", samplesToJson(samples));
  return jsonFileText(root);
}

std::string definitionWithSamplesJson(const FormatDefinition& definition,
                                      std::span<const FormatSample> samples) {
  JsonValue root = definitionToJson(definition);
  root.setMember(u"samples", samplesToJson(samples));
  return jsonFileText(root);
}

}  // namespace qv
