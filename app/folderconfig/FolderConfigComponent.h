#pragma once
// Folder configuration (".varnek") in a window: the format menu's commands that give this file or this
// folder a format, add a rule or edit the whole file, the Format Studio's Use For menu, the report of
// each write, and the background check that has documents choose their format again when a
// configuration file they were read with changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formatpick/FormatPickChoice.h"
#include "app/formats/IFolderFormatRules.h"
#include "app/formatstudio/FormatStudioCallbacks.h"
#include "app/formatstudio/IStudioAssociations.h"
#include "app/framehost/components/IFrameComponent.h"
#include "core/base/Result.h"

class QWidget;

namespace qv::app {

struct FrameServices;

class IActiveViewSource;
class IDocumentFormats;
class IFolderConfigHost;
class IProblemsList;
class ISettingsSource;
class IStatusSink;
class IStatusStrip;
class ITaskExecutors;
struct LocalConfigCheckState;

class FolderConfigComponent : public IFrameComponent, public IFolderFormatRules, public IStudioAssociations {
 public:
  FolderConfigComponent(const FrameServices& services, IFolderConfigHost& host, IDocumentFormats& formats,
                        IProblemsList& problems);
  ~FolderConfigComponent();
  FolderConfigComponent(const FolderConfigComponent&) = delete;
  FolderConfigComponent& operator=(const FolderConfigComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // Every built-in format that can be read and every usable custom profile, for the format pickers.
  std::vector<FormatPickChoice> formatChoices() const;
  // Commands cmd::kSetFormatForFile and cmd::kSetFormatForFolder: the active file's name or its folder given
  // a format in the folder's .varnek.
  void setFormatForFile() override;
  void setFormatForFolder() override;
  // Command cmd::kAddLocalFormatRule: a rule (a pattern and a format) added to the active file's folder's
  // .varnek.
  void addFolderRule() override;
  // Command cmd::kEditLocalConfiguration: the whole .varnek of `folder` edited; an empty folder means the one
  // that decided the active file's format, else the file's own folder.
  void editLocalConfiguration(std::u16string folder) override;
  // The studio's Use For menu: the saved profile `id` written for the active file, as its folder's
  // default or by a folder rule the user confirms (with `parent` over the dialog); none when nothing
  // was done (no document, safe mode, the rule dialog cancelled), else the written .varnek or why not.
  std::optional<Result<std::u16string>> applyStudioAssociation(FormatStudioCallbacks::Association association,
                                                               const std::u16string& id,
                                                               QWidget* parent) override;
  // Asks before a file association or folder default writes the .varnek beside the log at `path`,
  // naming that file; true when the user chose to write it.
  bool confirmAssociationWrite(QWidget* parent, bool currentFile, const std::u16string& path,
                               const std::u16string& id);
  // Reports a write of a .varnek ("Saved " and its path, or why not) and has the documents that depend
  // on it choose their format again.
  void saveLocalConfiguration(const Result<std::u16string>& written, std::u16string_view what);

  // Every second tick: the folder configuration files the documents were read with are stamped on a
  // worker, at most one check at a time.
  void startLocalConfigCheck();
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 13: the documents whose configuration files changed choose their format again.
  void OnLocalConfigChecked();

 private:
  IFolderConfigHost& host_;
  IDocumentFormats& formats_;
  IProblemsList& problems_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  std::shared_ptr<LocalConfigCheckState> localConfigCheck_;  // the running check, until it reports
  std::uint32_t ticks_ = 0;                                  // the window's seconds with a workspace
};

}  // namespace qv::app
