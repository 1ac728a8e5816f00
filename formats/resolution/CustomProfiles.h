#pragma once
// The custom format profiles in force, as format resolution sees them: a narrow interface, so that
// resolution needs nothing of the custom formats store but its current set. The store (or an adapter
// over its CustomFormatSet) implements it; CustomProfileList is a fixed list of profiles.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/FormatReference.h"
#include "formats/profile/CompiledFormat.h"

namespace qv {

using CompiledFormatList = std::vector<std::shared_ptr<const CompiledFormat>>;

class ICustomProfiles {
 public:
  virtual ~ICustomProfiles() = default;
  // The profiles of the set in its order. Resolution itself skips any that is disabled or has errors.
  virtual CompiledFormatList profiles() const = 0;
  // Profiles free of errors that the user switched off: no file gets one by itself, but a View As
  // choice made by hand may still name one.
  virtual CompiledFormatList disabledProfiles() const { return {}; }
};

class CustomProfileList final : public ICustomProfiles {
 public:
  explicit CustomProfileList(CompiledFormatList profiles) : profiles_(std::move(profiles)) {}
  CompiledFormatList profiles() const override { return profiles_; }

 private:
  CompiledFormatList profiles_;
};

// Enabled and free of errors: a profile that may read files.
bool isProfileInForce(const CompiledFormat& profile);

// The profile in force with exactly this id; null without profiles or when none has it.
std::shared_ptr<const CompiledFormat> profileInForce(const ICustomProfiles* profiles, std::u16string_view id);

// A built-in format, or a custom profile in force with exactly its id.
bool isFormatAvailable(const FormatReference& format, const ICustomProfiles* profiles);

// The profile a View As choice of `id` reads with: one in force, else one free of errors that is
// disabled; null when neither has the id.
std::shared_ptr<const CompiledFormat> profileForViewAs(const ICustomProfiles* profiles,
                                                       std::u16string_view id);

// A built-in format's name; a custom profile's name (its id when the name is empty), or "custom:" and
// the id when no profile of the set has that id.
std::u16string formatReferenceName(const FormatReference& format, const ICustomProfiles* profiles);

}  // namespace qv
