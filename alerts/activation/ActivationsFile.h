#pragma once
// activations.json (the leases that survive a restart) and the lines of activation-history.jsonl.

#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "core/base/Result.h"

namespace qv {

inline constexpr std::size_t kMaxPersistedLeases = 256;

// {invalid data, "activations"} with the first problem in `message` when given; nothing partial.
Result<std::vector<ActivationLease>> readActivationsFile(std::u16string_view text,
                                                         std::u16string* message = nullptr);
// Leases of AI clients are never written.
std::u16string writeActivationsFile(const std::vector<ActivationLease>& leases);
// One compact UTF-8 object without the line end.
std::string activationEventLine(const ActivationEvent& event);

}  // namespace qv
