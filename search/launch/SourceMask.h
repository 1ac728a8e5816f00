#pragma once
// Which sources of a definition take an open document.

#include <cstdint>
#include <string_view>
#include <vector>

#include "search/definition/SearchDefinition.h"
#include "search/folderscan/FolderRoot.h"

namespace qv {

// Bit i (i modulo 32) for every source i that takes the document with this path and format id text:
// an open source takes every document, a source source the document of its path, and the source's
// format list must be empty or name the document's format (letter case ignored).
std::uint32_t sourceMaskOf(const SearchDefinition& definition, std::u16string_view path,
                           std::u16string_view formatId);
// The same with the definition's folder roots built once by the caller, for a loop over documents.
std::uint32_t sourceMaskOf(const SearchDefinition& definition, const std::vector<FolderRoot>& roots,
                           std::u16string_view path, std::u16string_view formatId);

}  // namespace qv
