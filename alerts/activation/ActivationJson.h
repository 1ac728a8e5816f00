#pragma once
// The "activation" object and the "onFire" list as alert and monitor files embed them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/Activation.h"
#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv {

struct JsonWriter;

// The name at an enumeration's index in its table of names; the first for a value outside it.
template <typename Enum, std::size_t N>
std::u16string_view indexedNameOf(const std::u16string_view (&names)[N], Enum value) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : names[0];
}

std::u16string_view activationBaseName(ActivationBase base);
std::u16string_view activationTargetName(ActivationTarget target);
std::optional<ActivationBase> parseActivationBase(std::u16string_view name);
std::optional<ActivationTarget> parseActivationTarget(std::u16string_view name);

// The activation of `node`, or its first problem; `source` is the text the node was parsed from, whose
// slice the embedded schedule is read again from.
Checked<Activation> parseActivation(const JsonNode& node, std::u16string_view source);
// The activation of a text, or its problem.
Checked<Activation> parseActivationText(std::u16string_view text);
// "base", then "schedule" only when it has a window, then "heavyApproved" only when set.
std::u16string activationJson(const Activation& activation);
// The member "activation" with that object, appended to an object being written.
void writeActivationMember(JsonWriter& writer, const Activation& activation);

// The list of a text, or "onFire: " and its problem.
Checked<std::vector<OnFireActivation>> parseOnFireList(std::u16string_view text);
// Whether the list may be kept; a refusal names its first problem as a sentence for people.
Checked<void> validateOnFire(const std::vector<OnFireActivation>& list);
std::u16string writeOnFireList(const std::vector<OnFireActivation>& list);

}  // namespace qv
