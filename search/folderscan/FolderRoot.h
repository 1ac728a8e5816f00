#pragma once
// One root of a search's disk scope: a folder with its masks, the generations of a rotating log, or an
// archive (or one entry of it). Roots are made from a definition's folder, history and archive sources;
// the folder scan, the scope estimate and the launch's sources mask ask them which paths they take.
//
// Paths are Linux paths compared exactly; masks know "*" and "?" and ignore case, and a mask holding
// "/" is matched against the path instead of the file name.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "series/history/CompressedCopies.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

struct SearchDefinition;

enum class FolderRootKind : std::uint8_t { folder = 0, history = 1, archive = 2 };

struct FolderRoot {
  std::uint32_t sourceIndex = 0;  // the source's position in the definition
  std::u16string folder;
  bool recursive = true;
  std::vector<std::u16string> includeMasks;
  std::vector<std::u16string> excludeMasks;
  std::vector<std::u16string> formats;  // format ids; empty takes every format
  bool compressed = true;
  bool archives = false;
  std::vector<std::u16string> entryMasks;
  FolderRootKind kind = FolderRootKind::folder;
  std::u16string targetPath;                       // of a history or archive root
  std::u16string series;                           // a history's name pattern, may be empty
  std::u16string entry;                            // the one entry of an archive root, may be empty
  std::unordered_set<std::u16string> generations;  // a history's paths, filled when it is queued

  // The bit this root sets in a sources mask.
  std::uint32_t bit() const { return 1u << (sourceIndex % 32); }

  bool accepts(std::u16string_view path) const;
  // The archive kind of a file below a folder root that is refused only because `archives` or
  // `compressed` is off; None otherwise.
  ArchiveKind exclusionKind(std::u16string_view path) const;
  // Whether an entry of an archive this root took is wanted: the entry masks of a folder root, else the
  // include masks, and never one an exclude mask matches.
  bool takesEntry(std::u16string_view entryName) const;
  // Whether the root asks for `formatId` (ignoring case); every format when its list is empty.
  bool wantsFormat(std::u16string_view formatId) const;
};

// The roots of the definition's folder, history and archive sources, in source order.
std::vector<FolderRoot> diskScopeRoots(const SearchDefinition& definition);

}  // namespace qv
