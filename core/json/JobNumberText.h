#pragma once
// The number of a job as job records store it ("uid") and the job list shows it ("Job {} ({})").

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// "<node name>-<number>" for a job of another instance, the number alone for one of this instance
// (an empty node name). Takes the two fields of the job, so that the writers below the job list can use it.
std::u16string jobNumberText(std::u16string_view nodeName, std::uint64_t number);

}  // namespace qv
