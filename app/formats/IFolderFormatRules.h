#pragma once
// The folder configuration as the format commands set a file's or a folder's format, add a folder rule
// and open a .varnek for editing. The folder configuration implements it; it lives here because it
// stands above the formats.

#include <string>

namespace qv::app {

class IFolderFormatRules {
 public:
  virtual ~IFolderFormatRules() = default;

  virtual void setFormatForFile() = 0;
  virtual void setFormatForFolder() = 0;
  virtual void addFolderRule() = 0;
  // Empty: the folder whose .varnek decided the active file's format, else the file's own folder.
  virtual void editLocalConfiguration(std::u16string folder) = 0;
};

}  // namespace qv::app
