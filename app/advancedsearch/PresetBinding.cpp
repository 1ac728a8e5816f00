/*
 * Ties the editor to one stored saved search by holding its id and a copy of its definition rather
 * than a pointer into the store. Loading and saving as new set both, and unbinding clears both, so
 * the dirty check and the save have a fixed state to compare with. The stored entry is looked up
 * by id again when it is needed, since it can change or vanish between calls.
 */
#include "app/advancedsearch/PresetBinding.h"

#include "core/base/Format.h"
#include "search/saved/SavedSearchStore.h"

namespace qv::app {
namespace {

// A refusal that says no more than its kind reads as the kind's text.
Refusal presetRefusal(ErrorKind kind, const char* context) {
  return Refusal{errorText(makeError(kind, context))};
}

}  // namespace

const SavedSearch* PresetBinding::bound() const {
  return id_.empty() ? nullptr : store_.findById(id_);
}

std::optional<SearchDefinition> PresetBinding::load(std::u16string_view id) {
  // An unknown id returns before a member is written, so a binding held until then stays as it
  // was.
  const SavedSearch* found = store_.findById(id);
  if (found == nullptr) return std::nullopt;
  id_ = found->id;
  baseline_ = found->definition;
  return found->definition;
}

std::optional<SearchDefinition> PresetBinding::reload() {
  // load takes a view and assigns id_, so it gets a copy that the assignment cannot change under
  // it.
  const std::u16string id = id_;
  return load(id);
}

void PresetBinding::unbind() {
  id_.clear();
  baseline_.reset();
}

std::u16string PresetBinding::noteOfRequest(const SearchRequest& request,
                                            const SearchDefinition& definition) {
  // Unbinding first leaves nothing bound on the paths below that do not reach load.
  unbind();
  if (request.savedSearchId.empty()) return {};
  const SavedSearch* stored = store_.findById(request.savedSearchId);
  if (stored == nullptr) return u" The saved search it ran from no longer exists.";
  if (stored->definition == definition) {
    load(request.savedSearchId);
    return u" It is the saved search \u201C" + stored->name + u"\u201D.";
  }
  return u" It ran from the saved search \u201C" + stored->name + u"\u201D, which has changed since.";
}

bool PresetBinding::dirty(const std::optional<SearchDefinition>& current) const {
  if (bound() == nullptr || !baseline_) return false;
  return !current || !(*current == *baseline_);
}

Checked<SavedSearch> PresetBinding::saveChanges(const SearchDefinition& definition) {
  if (id_.empty()) return presetRefusal(ErrorKind::InvalidArgument, "presets: nothing loaded");
  // Without the refresh, the lookup and the comparison below could miss what another window has
  // written.
  store_.refreshIfChanged();
  const SavedSearch* stored = store_.findById(id_);
  if (stored == nullptr) {
    return Refusal{
        u"This saved search was deleted meanwhile (in another window?) - Save As keeps your search under a "
        u"name"};
  }
  // Definitions are compared, not versions, so a mere rename elsewhere does not block the save.
  if (baseline_ && !(stored->definition == *baseline_)) {
    return Refusal{
        qv::format(u"“{}” was changed in another window since you loaded it (now version {}). Revert shows "
                   u"that version; Save As keeps yours under another name.",
                   stored->name, stored->version)};
  }
  Checked<SavedSearch> saved = store_.update(id_, definition);
  // A refused save keeps the old baseline, so the edits still count as dirty.
  if (saved) baseline_ = saved->definition;
  return saved;
}

Checked<SavedSearch> PresetBinding::saveAs(std::u16string_view name, std::u16string_view description,
                                           const SearchDefinition& definition) {
  Checked<SavedSearch> saved = store_.add(name, description, definition);
  if (saved) {
    id_ = saved->id;
    baseline_ = saved->definition;
  }
  return saved;
}

Checked<SavedSearch> PresetBinding::rename(std::u16string_view name, std::u16string_view description) {
  if (id_.empty()) return presetRefusal(ErrorKind::InvalidArgument, "presets: nothing loaded");
  return store_.rename(id_, name, description);
}

Checked<SavedSearch> PresetBinding::duplicate(std::u16string_view name, std::u16string_view description) {
  const SavedSearch* stored = bound();
  if (stored == nullptr) return presetRefusal(ErrorKind::NotFound, "presets: deleted meanwhile");
  // Copied first, because stored points into the store that add is about to change.
  const SearchDefinition definition = stored->definition;
  return store_.add(name, description, definition);
}

Checked<void> PresetBinding::remove() {
  if (id_.empty()) return presetRefusal(ErrorKind::InvalidArgument, "presets: nothing loaded");
  Checked<void> removed = store_.remove(id_);
  if (removed) unbind();
  return removed;
}

}  // namespace qv::app
