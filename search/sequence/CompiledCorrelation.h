#pragma once
// The correlation key of a sequence search: the values that tie the items of one sequence together,
// read from each record by the step's value mappings and numbered in order of first appearance. Shared
// by the sequence job and its scans, which run one at a time; only keyOf writes (the key table grows).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Checked.h"
#include "formats/extraction/FieldExtraction.h"
#include "search/definition/SequenceDefinition.h"

namespace qv {

class CompiledCorrelation {
 public:
  enum class KeyAnswer : std::uint8_t { key = 0, noValue = 1, limit = 2 };

  // `step` counts from 0. Sets `keyId` (from 1; 0 without parts) when every part has a value.
  KeyAnswer keyOf(std::size_t step, const ExtractionContext& record, std::uint32_t& keyId);
  // The part values of a key as they were read; empty for 0 or a number never handed out.
  std::vector<std::u16string> partValues(std::uint32_t keyId) const;
  const std::vector<std::u16string>& partNames() const { return names_; }
  bool hasParts() const { return !parts_.empty(); }
  // Whether a mapping of `step` reads a parsed field or the message, not only the record's text.
  bool readsFields(std::size_t step) const;

 private:
  friend Checked<CompiledCorrelation> compileCorrelation(const std::vector<CorrelationPart>&);
  struct Part {
    KeyCompare compare = KeyCompare::Exact;
    std::vector<CompiledFieldExtraction> mappings;  // one for every step, or one per step
  };

  std::vector<Part> parts_;
  std::vector<std::u16string> names_;
  std::unordered_map<std::u16string, std::uint32_t> keys_;
  std::vector<std::vector<std::u16string>> values_;  // by key number - 1
  std::u16string keyText_;
  std::u16string compared_;
  std::vector<std::u16string> read_;
};

// Refused with "Correlation key {n}: {why}" when a mapping does not compile.
Checked<CompiledCorrelation> compileCorrelation(const std::vector<CorrelationPart>& parts);

}  // namespace qv
