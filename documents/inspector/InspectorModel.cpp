/*
 * Appends label/value rows to a section and finds a section by its id.
 */
#include "documents/inspector/InspectorModel.h"

#include <utility>

namespace qv {

// The reference points into `rows`, and adding another row may invalidate it, so finish with it
// first.
InspectorRow& InspectorSection::add(std::u16string label, std::u16string value, InspectorAction action) {
  InspectorRow& row = rows.emplace_back();
  row.label = std::move(label);
  row.value = std::move(value);
  row.action = action;
  return row;
}

InspectorRow& InspectorSection::addNote(std::u16string text) {
  InspectorRow& row = add({}, std::move(text));
  row.dim = true;
  return row;
}

const InspectorSection* InspectorModel::section(InspectorSectionId id) const {
  for (const auto& candidate : sections) {
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

}  // namespace qv
