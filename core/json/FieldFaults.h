#pragma once
// The first fault found while a document's members are read one after another, so that the document
// reports the first fault and the readers after it still run. The readers of JsonMembers.h return a
// value or its refusal; this keeps the refusals:
//   json::FieldFaults faults;
//   faults.read(record.name, requireJsonText(object, u"name", true));
//   if (faults.any()) return Error(faults.first());

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv::json {

class FieldFaults {
 public:
  // Keeps `message` only while no fault is kept, so that the first fault found is the one reported;
  // always false, for a reader to return.
  bool noteFirstFieldError(std::u16string message) {
    if (first_.empty()) first_ = std::move(message);
    return false;
  }

  // The value, or nothing with its refusal kept as above.
  template <typename T>
  std::optional<T> take(Checked<T> checked) {
    if (!checked) {
      noteFirstFieldError(checked.problem());
      return std::nullopt;
    }
    return std::move(*checked);
  }

  // Stores a member that was read in `field`; an absent member (nothing) leaves it unchanged. False
  // when the member was refused.
  template <typename Field, typename T>
  bool read(Field& field, Checked<std::optional<T>> checked) {
    if (!checked) return noteFirstFieldError(checked.problem());
    if (*checked) field = std::move(**checked);
    return true;
  }

  // Stores a value that was read in `field`; false when it was refused.
  template <typename Field, typename T>
  bool read(Field& field, Checked<T> checked) {
    if (!checked) return noteFirstFieldError(checked.problem());
    field = std::move(*checked);
    return true;
  }

  // False, with the message kept, when a check found a fault.
  bool pass(const Checked<void>& check) { return check ? true : noteFirstFieldError(check.problem()); }

  bool any() const { return !first_.empty(); }
  const std::u16string& first() const { return first_; }
  Refusal refusal() const { return Refusal{first_}; }

 private:
  std::u16string first_;
};

}  // namespace qv::json
