#pragma once
// The small icons of files by their kind, as the desktop's icon theme draws them: looked up once per
// file-name extension, with our own document symbol where the theme has none.

#include <QIcon>

#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::ui {

class FileIconCache {
 public:
  // The icon of the file's MIME type (by its name's extension) in the icon theme, else the type's
  // generic icon, else the drawn document symbol.
  const QIcon& iconFor(std::u16string_view fileName);
  std::size_t size() const { return byExtension_.size(); }

 private:
  std::unordered_map<std::u16string, QIcon> byExtension_;
};

}  // namespace qv::ui
