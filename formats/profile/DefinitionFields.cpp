/*
 * Derives a list of field ids, an extension text and a short digest of the fields from a
 * definition. Ids and digest both gather the common fields first, then each record type's; the
 * digest sorts its entries, so the order of fields does not affect it.
 */
#include "formats/profile/DefinitionFields.h"

#include <algorithm>
#include <cstdint>

#include "core/base/Format.h"
#include "formats/profile/ProfileKeys.h"

namespace qv {
namespace {

// Not the published FNV offset basis: the digest is this program's own and must stay stable.
constexpr std::uint64_t kFieldsHashStart = 0x14650fb0739d0383ULL;
constexpr std::uint64_t kFieldsHashPrime = 0x100000001b3ULL;

}  // namespace

// A repeated id is kept once, at its first place.
std::vector<std::u16string> definitionFieldIds(const FormatDefinition& definition) {
  std::vector<std::u16string> ids;
  const auto add = [&](const std::vector<FieldDefinition>& fields) {
    for (const FieldDefinition& field : fields)
      if (std::find(ids.begin(), ids.end(), field.id) == ids.end()) ids.push_back(field.id);
  };
  add(definition.fields);
  for (const RecordTypeDefinition& type : definition.recordTypes) add(type.fields);
  return ids;
}

// Extensions "log", "", "txt" give "log;txt;".
std::u16string definitionExtensionsText(const FormatDefinition& definition) {
  std::u16string text;
  for (const std::u16string& extension : definition.fileMatch.extensions) {
    if (extension.empty()) continue;
    text += extension;
    text += u';';
  }
  return text;
}

std::u16string describeDefinitionFields(const FormatDefinition& definition) {
  std::vector<std::u16string> texts;
  const auto add = [&](const std::vector<FieldDefinition>& fields) {
    for (const FieldDefinition& field : fields)
      texts.push_back(field.id + u":" + std::u16string(fieldTypeName(field.type)));
  };
  add(definition.fields);
  for (const RecordTypeDefinition& type : definition.recordTypes) add(type.fields);
  std::stable_sort(texts.begin(), texts.end());
  // Only neighbours are compared, hence the sort before it. One id with two types stays as two
  // entries.
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  std::uint64_t hash = kFieldsHashStart;
  const auto mix = [&](char16_t unit) { hash = (hash ^ unit) * kFieldsHashPrime; };
  for (const std::u16string& text : texts) {
    for (const char16_t unit : text) mix(unit);
    // The separator marks where an entry ends, so moving characters between neighbours changes the
    // input.
    mix(u';');
  }
  // Folds the upper 32 bits into the lower, giving eight hex digits with leading zeros.
  return format(u"{:08x}", static_cast<std::uint32_t>(hash ^ (hash >> 32)));
}

}  // namespace qv
