#pragma once
// The favourite formats as the settings window edits them.

namespace qv::app {

class IFavoriteFormats {
 public:
  virtual ~IFavoriteFormats() = default;
  // False until the formats' commands are made with the menu bar.
  virtual bool favoriteFormatsEditable() const = 0;
  // The dialog that picks them; nothing when they are not editable.
  virtual void manageFavoriteFormats() = 0;
};

}  // namespace qv::app
