#pragma once
// One line of a search's scope inventory: something the search searched, skipped, excluded or never
// reached, with where it lies and why.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"

namespace qv {

enum class ScopeEntryKind : std::uint8_t {
  file = 0,
  compressed = 1,
  archiveEntry = 2,
  archive = 3,
  folder = 4,
  eventLog = 5,
};

enum class ScopeOutcome : std::uint8_t {
  searched = 0,
  incomplete = 1,
  failed = 2,
  skipped = 3,
  excluded = 4,
  notRead = 5,
};

struct ScopeEntry {
  std::uint64_t n = 0;  // the entry's number in an inventory, set when one is written
  ScopeEntryKind kind = ScopeEntryKind::file;
  ScopeOutcome outcome = ScopeOutcome::searched;
  std::u16string name;
  std::u16string path;
  std::u16string entry;  // inside an archive
  std::u16string storage;
  std::u16string archiveFormat;
  std::u16string formatId;
  FileIdentity fileId;
  std::uint64_t searchedBytes = 0;
  std::uint64_t matches = 0;
  bool matchesExact = false;  // `matches` is every match, not a capped count
  std::uint32_t scopes = 0;   // bit i: the definition's source i
  std::u16string reason;
  std::uint32_t evidenceSource = 0;
  std::u16string series;
  std::u16string rotationKey;
  std::uint32_t generation = 0;
  bool current = false;
};

// The names the inventory writes: "file" … "eventLog", "searched" … "notRead".
std::u16string_view scopeEntryKindName(ScopeEntryKind kind);
std::u16string_view scopeOutcomeName(ScopeOutcome outcome);

// An entry whose kind, name, path, entry, storage and archive format are read from the path: an archive
// member ("logs.zip::api/api.log"), a compressed log, a container archive or a plain file.
ScopeEntry makeScopeEntry(std::u16string_view path, ScopeOutcome outcome, std::u16string_view reason,
                          std::uint32_t sourcesMask);

}  // namespace qv
