#pragma once
// Which sources of a definition take an open document.

#include <cstdint>
#include <string_view>

#include "search/definition/SearchDefinition.h"

namespace qv {

// Bit i (i modulo 32) for every source i that takes the document with this path and format id text:
// an open source takes every document, a source source the document of its path, and the source's
// format list must be empty or name the document's format (letter case ignored).
std::uint32_t sourceMaskOf(const SearchDefinition& definition, std::u16string_view path,
                           std::u16string_view formatId);

}  // namespace qv
