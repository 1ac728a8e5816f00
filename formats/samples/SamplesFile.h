#pragma once
// The samples file of a custom format ("<id>.vnksamples.json": one member `samples`, the samples in
// order), also the `samples` member of a definition exported with its samples.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/profile/JsonValue.h"
#include "formats/samples/FormatSample.h"

namespace qv {

// The first 200 object elements of `samples`; a text without that member has no samples. A text that is
// too large, no JSON, no object, or whose `samples` is no list is an error: reading it as "no samples"
// would let the next save drop the samples it failed to read.
Result<std::vector<FormatSample>> readSamplesFile(std::string_view utf8);

JsonValue samplesToJson(std::span<const FormatSample> samples);
// The samples file text: pretty JSON in UTF-8 and one "\n".
std::string writeSamplesFile(std::span<const FormatSample> samples);
// The definition's profile text with `samples` as its last member.
std::string definitionWithSamplesJson(const FormatDefinition& definition,
                                      std::span<const FormatSample> samples);

}  // namespace qv
