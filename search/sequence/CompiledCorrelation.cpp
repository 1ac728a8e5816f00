/*
 * Turns the values that tie a sequence's items together into small numbers, so that candidates can
 * be matched by integer. compileCorrelation compiles the mappings up front; keyOf then reads one
 * value per part from a record, joins them into one text and looks it up in a table that lasts as
 * long as the object. Equal keys therefore get the same number in whichever step they turn up, and
 * partValues gives the values back.
 */
#include "search/sequence/CompiledCorrelation.h"

#include "core/base/Format.h"

namespace qv {

namespace {

std::u16string correlationPartName(const CorrelationPart& part, std::size_t number) {
  if (!part.name.empty()) return part.name;
  if (!part.mappings.empty() && part.mappings.front().input == ExtractionInput::Field &&
      !part.mappings.front().field.empty()) {
    return part.mappings.front().field;
  }
  // Counted from 1 as in the refusal text, so an unnamed first part reads "key 1".
  return format(u"key {}", number);
}

}  // namespace

Checked<CompiledCorrelation> compileCorrelation(const std::vector<CorrelationPart>& parts) {
  CompiledCorrelation correlation;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    CompiledCorrelation::Part compiled;
    compiled.compare = parts[i].compare;
    for (const FieldExtraction& mapping : parts[i].mappings) {
      auto made = compileFieldExtraction(mapping);
      if (!made) return Refusal{format(u"Correlation key {}: {}", i + 1, made.problem())};
      compiled.mappings.push_back(std::move(*made));
    }
    correlation.parts_.push_back(std::move(compiled));
    correlation.names_.push_back(correlationPartName(parts[i], i + 1));
  }
  return correlation;
}

CompiledCorrelation::KeyAnswer CompiledCorrelation::keyOf(std::size_t step, const ExtractionContext& record,
                                                          std::uint32_t& keyId) {
  // Without parts all records share key 0, which no table entry uses because those start at 1.
  if (parts_.empty()) {
    keyId = 0;
    return KeyAnswer::key;
  }
  keyText_.clear();
  read_.assign(parts_.size(), {});
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const Part& part = parts_[i];
    // A single mapping serves every step; otherwise the step picks its own, and a step past the
    // list has no value.
    const std::size_t which = part.mappings.size() == 1 ? 0 : step;
    if (which >= part.mappings.size()) return KeyAnswer::noValue;
    const CompiledFieldExtraction& mapping = part.mappings[which];
    compared_.clear();
    const ExtractionResult result = extractReferencedValue(mapping, part.compare, record, &compared_);
    if (result == ExtractionResult::ExtractorFailed) return KeyAnswer::limit;
    // An empty value counts as none, or else all records with a blank value would be tied
    // together.
    if (result == ExtractionResult::NoValue || compared_.empty()) return KeyAnswer::noValue;
    // The value as read is kept for people; the compared form makes the key.
    if (part.compare == KeyCompare::Exact) {
      read_[i] = compared_;
    } else if (extractReferencedValue(mapping, KeyCompare::Exact, record, &read_[i]) !=
               ExtractionResult::Value) {
      read_[i] = compared_;
    }
    // The length before each value keeps the joined text unambiguous: "ab" and "c" give "2:ab1:c",
    // while "a" and "bc" give "1:a2:bc". Joined plainly, both would be "abc".
    keyText_ += format(u"{}:", compared_.size());
    keyText_ += compared_;
  }
  // A new key gets the table's size plus one, and values_ grows with it, so key n has its values
  // at n - 1. Later records with the same key leave the first one's values in place.
  const auto [at, added] = keys_.try_emplace(keyText_, static_cast<std::uint32_t>(keys_.size() + 1));
  if (added) values_.push_back(read_);
  keyId = at->second;
  return KeyAnswer::key;
}

bool CompiledCorrelation::readsFields(std::size_t step) const {
  for (const Part& part : parts_) {
    const std::size_t which = part.mappings.size() == 1 ? 0 : step;
    if (which < part.mappings.size() && part.mappings[which].definition.input != ExtractionInput::Text)
      return true;
  }
  return false;
}

std::vector<std::u16string> CompiledCorrelation::partValues(std::uint32_t keyId) const {
  if (keyId == 0 || keyId > values_.size()) return {};
  return values_[keyId - 1];
}

}  // namespace qv
