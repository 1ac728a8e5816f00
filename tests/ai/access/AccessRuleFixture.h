#pragma once
// A small tree on disk for the access decisions: an allowed-looking folder with files, links that lead
// out of it and a loop, and a folder outside.

#include <filesystem>
#include <string>
#include <string_view>

#include "ai/access/AiAccessRule.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv::test {

class AccessTree {
 public:
  AccessTree() {
    root_ = std::filesystem::canonical(folder_.path()).string();
    for (const char* dir : {"logs", "logs/old", "logs/sub", "outside"})
      std::filesystem::create_directory(at(dir));
    for (const char* file : {"logs/app.log", "logs/app.log.1", "logs/secret1.log", "logs/old/secret2.log",
                             "logs/sub/a.log", "outside/win.ini", "outside/x.log"}) {
      folder_.write(file, "line\n");
    }
    std::filesystem::create_symlink(at("outside/win.ini"), at("logs/link-out"));
    std::filesystem::create_directory_symlink(at("outside"), at("logs/dirlink"));
    std::filesystem::create_symlink(at("logs/loop"), at("logs/loop"));
  }

  std::string at(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  std::u16string wide(std::string_view relative) const { return utf8ToUtf16(at(relative)); }

  AiAccessRule rule(std::string_view relative, AiAccessRule::Kind kind, bool deny = false,
                    bool recursive = true) {
    AiAccessRule r;
    r.id = u"root-" + utf8ToUtf16(std::to_string(++lastId_));
    r.path = wide(relative);
    r.kind = kind;
    r.deny = deny;
    r.recursive = kind == AiAccessRule::Kind::File ? false : recursive;
    return r;
  }

 private:
  TempFolder folder_;
  std::string root_;
  int lastId_ = 0;
};

}  // namespace qv::test
