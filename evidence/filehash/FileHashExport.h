#pragma once
// Fingerprints leaving the program: a SHA-256 list that `sha256sum -c` checks, CSV for spreadsheets,
// and a tab-separated table for the clipboard.

#include <cstdint>
#include <span>
#include <string>

#include "core/base/Result.h"
#include "evidence/filehash/FileHashResult.h"

namespace qv {

class ExportSink;

enum class HashExportFormat : std::uint8_t { sha256List = 0, csv = 1, json = 2 };

struct HashExportContext {
  std::u16string productVersion;
  std::int64_t exportedAt = 0;  // UTC ticks
  std::u16string productCommit;
};

Status writeHashExport(std::span<const FileHashResult> results, HashExportFormat format,
                       const HashExportContext& context, ExportSink& sink);
std::u16string hashResultsTableText(std::span<const FileHashResult> results);
// One result as the JSON export and AI clients see it.
std::u16string fileHashResultJson(const FileHashResult& result);

}  // namespace qv
