#pragma once
// The Advanced Search view's tie to at most one saved search: which one is bound, and the definition
// stored for it when it was loaded or last saved here (the baseline). Saving compares the baseline with
// what the store holds now, so that a change made in another window is never overwritten unseen.

#include <optional>
#include <string>

#include "core/base/Checked.h"
#include "search/launch/SearchRequest.h"
#include "search/saved/SavedSearch.h"

namespace qv {
class SavedSearchStore;
}

namespace qv::app {

class PresetBinding {
 public:
  explicit PresetBinding(SavedSearchStore& store) : store_(store) {}

  SavedSearchStore& store() { return store_; }
  const std::u16string& boundId() const { return id_; }
  // The bound saved search as the store holds it now; null when none is bound or it is gone.
  const SavedSearch* bound() const;
  const std::optional<SearchDefinition>& baseline() const { return baseline_; }

  // Binds the id with its stored definition as the baseline; a copy of the definition, or nothing for
  // an unknown id (then nothing is bound).
  std::optional<SearchDefinition> load(std::u16string_view id);
  std::optional<SearchDefinition> reload();
  void unbind();
  // The bound saved search exists, a baseline is held, and `current` is missing or differs from it.
  bool dirty(const std::optional<SearchDefinition>& current) const;

  // A new version of the bound saved search; refused when it was deleted or changed meanwhile.
  Checked<SavedSearch> saveChanges(const SearchDefinition& definition);
  // A new saved search, then bound.
  Checked<SavedSearch> saveAs(std::u16string_view name, std::u16string_view description,
                              const SearchDefinition& definition);
  // A new name and description for the bound saved search; its definition stays.
  Checked<SavedSearch> rename(std::u16string_view name, std::u16string_view description);
  // A new saved search with the stored definition of the bound one (not the editor's); the binding stays.
  Checked<SavedSearch> duplicate(std::u16string_view name, std::u16string_view description);
  // Deletes the bound saved search's file and unbinds.
  Checked<void> remove();
  // Edit Search of a run: unbinds, then binds the saved search the run names when its stored definition
  // is still `definition`. The note says how the run relates to its saved search; empty when it names
  // none.
  std::u16string noteOfRequest(const SearchRequest& request, const SearchDefinition& definition);

 private:
  SavedSearchStore& store_;
  std::u16string id_;
  std::optional<SearchDefinition> baseline_;
};

}  // namespace qv::app
