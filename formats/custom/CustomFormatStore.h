#pragma once
// The folder of the user's format profiles, one "<id>.vnkformat.json" file each with an optional
// "<id>.vnksamples.json" beside it, and the operations that change it. Used on one thread; the set it
// hands out is shared and never changed once built.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "formats/custom/CustomFormatEntry.h"
#include "formats/custom/CustomFormatSet.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/samples/FormatSample.h"

namespace qv {

inline constexpr std::size_t kMaxCustomFormatFiles = 256;
inline constexpr std::uint64_t kMaxProfileFileBytes = 1'048'576;
inline constexpr std::uint64_t kMaxSamplesFileBytes = 16'777'216;

struct CustomFormatListingEntry {
  std::u16string name;
  std::uint64_t size = 0;
  std::uint64_t lastWrite = 0;  // 100-ns ticks since 1601-01-01 UTC

  friend bool operator==(const CustomFormatListingEntry&, const CustomFormatListingEntry&) = default;
};

enum class CopyMode : std::uint8_t { Refuse = 0, Replace = 1, Copy = 2 };

struct CopyOutcome {
  std::u16string path;
  std::u16string id;
  bool replaced = false;
  bool copied = false;
};

// Format resolution reads the usable, enabled profiles through ICustomProfiles.
class CustomFormatStore final : public ICustomProfiles {
 public:
  // An empty folder is a store without a folder (safe mode): it lists nothing and refuses changes.
  explicit CustomFormatStore(std::u16string folder);

  const std::u16string& folder() const { return folder_; }

  Status ensureFolder() const;

  // Every "*.vnkformat.json" file (letter case ignored) of the folder, sorted by name ignoring case;
  // a missing folder lists nothing. Files beyond kMaxCustomFormatFiles are listed too: the load
  // reports them rather than reading them, so which files are read never depends on directory order.
  Result<std::vector<CustomFormatListingEntry>> listFormats() const;
  // Lists the folder and loads again when a name, size or time changed; whether it loaded.
  Result<bool> reloadIfChanged();
  void loadEntries(std::vector<CustomFormatListingEntry> listing);
  // Lists and loads; a folder that cannot be listed keeps the entries of the last load.
  Status reload();

  // The file of the entry found by `id`, else the folder, "/", the id and ".vnkformat.json". An id
  // that is not a valid format id has no path in the folder (InvalidArgument).
  Result<std::u16string> definitionPath(std::u16string_view id) const;
  Result<std::u16string> samplesPath(std::u16string_view id) const;

  // Checks, writes the normalised profile text and reloads; the path written.
  Result<std::u16string> save(const FormatDefinition& definition);
  Status exportFormat(std::u16string_view id, std::u16string_view destination) const;
  Result<CopyOutcome> copyFormat(FormatDefinition definition, CopyMode mode);
  // Deletes the profile's files (duplicates included) and its samples file; the last failure, if any.
  Status remove(std::u16string_view id);

  // A missing samples file is an empty list; a file that cannot be read or is no samples file is an
  // error, so that a caller never saves an empty list over samples it failed to read.
  Result<std::vector<FormatSample>> loadSamples(std::u16string_view id) const;
  // Writes the samples, or deletes the samples file when there are none (a missing file is no error).
  Status saveSamples(std::u16string_view id, std::span<const FormatSample> samples) const;

  // The first entry with a definition, not a duplicate, whose id equals `id` exactly.
  const CustomFormatEntry* entryById(std::u16string_view id) const;
  std::size_t countUnusable() const;

  const std::vector<CustomFormatListingEntry>& files() const { return files_; }
  const std::vector<CustomFormatEntry>& entries() const { return entries_; }
  std::shared_ptr<const CustomFormatSet> set() const { return set_; }
  CompiledFormatList profiles() const override { return set_ ? set_->formats : CompiledFormatList{}; }
  CompiledFormatList disabledProfiles() const override {
    return set_ ? set_->disabled : CompiledFormatList{};
  }

 private:
  std::u16string folder_;
  std::vector<CustomFormatListingEntry> files_;
  std::vector<CustomFormatEntry> entries_;
  std::shared_ptr<const CustomFormatSet> set_;
};

}  // namespace qv
