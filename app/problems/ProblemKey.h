#pragma once
// The identity of a Problems entry: a category text, "|", then the subject. Paths are subjects as they
// stand, since two paths that differ only in letter case are two files here.

#include <string>
#include <string_view>

namespace qv::app {

std::u16string problemKey(std::u16string_view category, std::u16string_view subject);

}  // namespace qv::app
