#pragma once
// activations.json (the leases that survive a restart) and the lines of activation-history.jsonl.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxPersistedLeases = 256;

// "active", "expired", "revoked", "refused"; "active" for a value outside them.
std::u16string_view leaseStateName(LeaseState state);
// The value of a wire name, exactly as written; nothing for an unknown name.
std::optional<LeaseState> parseLeaseState(std::u16string_view name);
std::optional<LeaseOrigin> parseLeaseOrigin(std::u16string_view name);

// The leases of a file text, or its first problem; nothing partial.
Checked<std::vector<ActivationLease>> readActivationsFile(std::u16string_view text);
// Leases of AI clients are never written.
std::u16string writeActivationsFile(const std::vector<ActivationLease>& leases);
// One compact UTF-8 object without the line end.
std::string activationEventLine(const ActivationEvent& event);

}  // namespace qv
