/*
 * Appends one field to the caller's list and returns a reference to it, which stays usable only
 * until the vector next grows or loses that field.
 */
#include "app/status/StatusField.h"

#include <utility>

namespace qv::app {

StatusField& appendStatusField(std::vector<StatusField>& fields, std::int32_t id, std::u16string text,
                               std::u16string tooltip, bool clickable, bool menu, ColourRef colour) {
  StatusField& field = fields.emplace_back();
  field.id = id;
  field.text = std::move(text);
  field.tooltip = std::move(tooltip);
  field.colour = colour;
  field.clickable = clickable;
  field.chevron = menu;
  return field;
}

}  // namespace qv::app
