#pragma once
// The literal a field condition on a custom format puts in every line it accepts: when the format reads
// its fields straight out of the line with one pattern and maps no value of the field the condition names,
// a matching line holds the condition's value as it is written.

#include <optional>

#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/Needle.h"

namespace qv {

struct FormatContext;

std::optional<Needle> customFieldNeedle(const CompiledPredicate::Node& node, const FormatContext& format);

}  // namespace qv
