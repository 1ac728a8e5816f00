#pragma once
// scope/sources.jsonl of an evidence package: one flat JSON line per source that the search's scope
// reached, with what became of it, and the checks that bind the lines to the manifest's sources.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "evidence/package/EvidenceManifest.h"
#include "search/ledger/ScopeEntry.h"

namespace qv {

inline constexpr std::size_t kMaxInventoryLineBytes = 65'536;
inline constexpr std::uint64_t kMaxInventoryLines = 100'000;

struct ScopeInventoryLine {
  std::uint64_t n = 0;
  ScopeEntryKind kind = ScopeEntryKind::file;
  ScopeOutcome outcome = ScopeOutcome::searched;
  std::u16string name, path, entry, storage, archiveFormat, formatId;
  std::u16string fileId;  // the id text form, empty when all zero
  std::uint64_t searchedBytes = 0;
  std::uint64_t matches = 0;
  bool matchesExact = true;
  std::uint32_t scopes = 0;
  std::u16string reason;
  std::uint32_t evidenceSource = 0;
  std::u16string series, rotationKey;
  std::uint32_t generation = 0;
  bool current = false;
};

// One line without its "\n"; the reason is cut to 1,000 characters.
std::string writeScopeInventoryLine(const ScopeInventoryLine& line);
// The line, or the sentence that says why it is refused.
Checked<ScopeInventoryLine> scopeInventoryLine(std::string_view utf8);

void addToScopeCounts(ScopeCounts& counts, const ScopeInventoryLine& line);

// One pass over an inventory against the manifest's sources: the first problem, and the counts so far.
class ScopeInventoryCheck {
 public:
  explicit ScopeInventoryCheck(const std::vector<ManifestSource>& sources);
  void checkLine(std::string_view utf8);
  const std::u16string& problem() const { return problem_; }
  const ScopeCounts& counts() const { return counts_; }

 private:
  friend class ScopeInventorySplitter;
  const std::vector<ManifestSource>& sources_;
  std::map<std::uint64_t, std::uint32_t> sourceOfEntry_;
  std::uint64_t expected_ = 1;
  std::u16string problem_;
  ScopeCounts counts_{};
};

// Cuts streamed bytes at "\n" and checks each whole line; bytes after the last "\n" stay pending for
// the caller, who checks them as a last line once the member has been read to its end.
class ScopeInventorySplitter {
 public:
  explicit ScopeInventorySplitter(ScopeInventoryCheck& check) : check_(check) {}
  Status consume(std::span<const std::uint8_t> bytes);
  // Checks the pending rest, if any, as the last line.
  void finish();

 private:
  ScopeInventoryCheck& check_;
  std::string pending_;
  bool overlong_ = false;
};

}  // namespace qv
