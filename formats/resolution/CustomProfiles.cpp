/*
 * Looks up custom profiles by exact id under three degrees of strictness. Automatic resolution
 * accepts only profiles in force, a View As choice also accepts a usable disabled one, and naming
 * a profile for display accepts any that is listed. Null profile sets and null list entries are
 * tolerated throughout.
 */
#include "formats/resolution/CustomProfiles.h"

namespace qv {

namespace {

// Tests neither enabled nor usable, because the result only supplies a display name: a message
// about an unavailable profile can still call it by name.
std::shared_ptr<const CompiledFormat> profileWithId(const ICustomProfiles* profiles, std::u16string_view id) {
  if (!profiles) return nullptr;
  for (auto& profile : profiles->profiles()) {
    if (profile && profile->definition.id == id) return profile;
  }
  for (auto& profile : profiles->disabledProfiles()) {
    if (profile && profile->definition.id == id) return profile;
  }
  return nullptr;
}

}  // namespace

bool isProfileInForce(const CompiledFormat& profile) {
  return profile.definition.enabled && profile.isUsable();
}

std::shared_ptr<const CompiledFormat> profileInForce(const ICustomProfiles* profiles,
                                                     std::u16string_view id) {
  if (!profiles) return nullptr;
  for (auto& profile : profiles->profiles()) {
    // Being in force is part of the match, so a disabled or faulty entry does not hide a later one
    // with the same id.
    if (profile && profile->definition.id == id && isProfileInForce(*profile)) return profile;
  }
  return nullptr;
}

std::shared_ptr<const CompiledFormat> profileForViewAs(const ICustomProfiles* profiles,
                                                       std::u16string_view id) {
  // The profile in force goes first, so a disabled one with the same id never displaces it.
  if (auto inForce = profileInForce(profiles, id)) return inForce;
  if (!profiles) return nullptr;
  for (auto& profile : profiles->disabledProfiles()) {
    if (profile && profile->definition.id == id && profile->isUsable()) return profile;
  }
  return nullptr;
}

bool isFormatAvailable(const FormatReference& format, const ICustomProfiles* profiles) {
  return format.kind != kFormatCustom || profileInForce(profiles, format.customId) != nullptr;
}

std::u16string formatReferenceName(const FormatReference& format, const ICustomProfiles* profiles) {
  if (format.kind != kFormatCustom) return std::u16string(builtinFormatInfo(format.kind).name);
  auto profile = profileWithId(profiles, format.customId);
  if (!profile) return formatIdText(format);
  return profile->definition.name.empty() ? profile->definition.id : profile->definition.name;
}

}  // namespace qv
