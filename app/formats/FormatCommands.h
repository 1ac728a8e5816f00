#pragma once
// The commands of the format menu and the routing step that gives them their ids: View As Auto, a
// built-in format or a custom profile, Reload Custom Formats, Open Custom Formats Folder, and the two
// reports. A View As choice lives in the document's session only; nothing here writes a file except
// the custom formats folder that Open Custom Formats Folder creates when it is missing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/formats/CFavoriteFormatsDlg.h"
#include "app/formats/FormatDialogs.h"
#include "app/formats/FormatMenu.h"
#include "app/formats/FormatMenuState.h"
#include "app/formatstudio/StudioOpen.h"
#include "formats/catalogue/FormatReference.h"

class QMenu;
class QWidget;

namespace qv {
class CustomFormatStore;
class DocumentSession;
}  // namespace qv

namespace qv::app {

// What the commands need of the window.
class IFormatCommandHost {
 public:
  virtual ~IFormatCommandHost() = default;
  // Null when no document is open.
  virtual DocumentSession* activeDocument() const = 0;
  // Null in safe mode.
  virtual CustomFormatStore* customFormatStore() const = 0;
  virtual bool safeMode() const = 0;
  // Reads the custom formats folder again (with `onlyWhenChanged`, only when it changed) and hands the
  // new set to the open documents.
  virtual void reloadCustomFormats(bool onlyWhenChanged) = 0;
  // Every view of the document, and the status strip when it is the active one.
  virtual void documentFormatChanged(std::uint32_t documentId) = 0;
  virtual void setStatus(const std::u16string& text, bool attention) = 0;
  virtual QWidget* dialogOwner() const = 0;
  // The Custom Format Studio, opened as the command asks.
  // `profileId` names the profile to edit with EditProfile; empty takes the active file's.
  virtual void openFormatStudio(StudioOpen how, const std::u16string& profileId = {}) = 0;
  // Folder configuration (.varnek files) is read and written: not in safe mode.
  virtual bool folderConfigInUse() const = 0;
  virtual void setFormatForFile() = 0;
  virtual void setFormatForFolder() = 0;
  virtual void addFolderRule() = 0;
  virtual void editLocalConfiguration() = 0;
  // The favourite format id texts of the settings, in the user's order; a change is followed by
  // favoritesChanged, which saves the settings soon.
  virtual std::vector<std::u16string>& favoriteFormats() = 0;
  virtual void favoritesChanged() = 0;
};

class FormatCommands {
 public:
  explicit FormatCommands(IFormatCommandHost& host);

  // Whether the id is a command carried out here; the rest of the format menu waits for its feature.
  static bool isBuilt(std::uint32_t id);
  // How a command opens the Custom Format Studio; none for the other commands.
  static std::optional<StudioOpen> studioOpenOf(std::uint32_t id);
  // Carries out a command of isBuilt; false for any other id.
  bool dispatch(std::uint32_t id);

  // A menu that is about to open: the Custom submenu is filled again from the current entries.
  void prepareMenu(QMenu& popup);
  std::optional<FormatItemState> menuItemState(std::uint32_t id) const;
  std::vector<FormatMenuEntry> customFormatMenuEntries() const;

  // Auto (none) or a built-in kind, chosen by hand, for the active document.
  void setBuiltinFormat(std::optional<FormatKind> kind);
  // The custom format entry at `position` of the store, when it is usable.
  void viewAsCustomFormat(std::size_t position);
  // A built-in kind, or a custom profile found among the entries by its exact id.
  void viewAsFormatReference(const FormatReference& format);
  void reloadCustomFormats();
  void openCustomFormatsFolder();
  void detectFromContent();
  void showFormatResolution();
  // Adds the active document's format to the favourites, or removes it when it is one.
  void toggleFavoriteFormat();
  // The Favorite Formats dialog; its Edit... opens the chosen profile in the studio.
  void manageFavoriteFormats();
  // Every format the dialog can list or add: the built-in ones (Plain Text first, then by name), then
  // the custom profiles in store order.
  std::vector<FavoriteCandidate> favoriteFormatCandidates() const;
  // One item per favourite: its display name, enabled when it can be chosen.
  std::vector<FormatMenuEntry> favoriteFormatItems() const;

 private:
  std::u16string favouriteName(const std::u16string& idText, bool* usable) const;
  // The custom profile `id` chosen by hand for the document, then the document refreshed.
  void chooseCustomFormat(DocumentSession& document, const std::u16string& id);

  IFormatCommandHost& host_;
  FormatDialogs dialogs_;
};

}  // namespace qv::app
