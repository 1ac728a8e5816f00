#pragma once
// Equality of the format side's condition and extraction records, so that definitions holding them
// compare as whole values (a definition read back from its JSON must equal the one written).

#include "formats/extraction/FieldCondition.h"
#include "formats/extraction/FieldExtraction.h"

namespace qv {

inline bool operator==(const FieldCondition& a, const FieldCondition& b) {
  return a.field == b.field && a.op == b.op && a.value == b.value;
}

inline bool operator==(const Normalization& a, const Normalization& b) {
  return a.op == b.op && a.text == b.text;
}

inline bool operator==(const FieldExtraction& a, const FieldExtraction& b) {
  return a.input == b.input && a.field == b.field && a.extract == b.extract && a.pattern == b.pattern &&
         a.group == b.group && a.caseSensitive == b.caseSensitive && a.text == b.text && a.name == b.name &&
         a.index == b.index && a.length == b.length && a.normalize == b.normalize;
}

}  // namespace qv
