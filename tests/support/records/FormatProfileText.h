#pragma once
// The smallest custom format profile a test needs: an id, the name "N <id>", line framing, and any
// further members written as JSON text.

#include <string>
#include <string_view>

namespace qv::test {

inline std::string profileText(std::string_view id, std::string_view extra = {}) {
  return std::string(R"J({"schemaVersion": 1, "id": ")J") + std::string(id) + R"J(", "name": "N )J" +
         std::string(id) + R"J(", "framing": {"kind": "line"})J" + std::string(extra) + "}";
}

}  // namespace qv::test
