/*
 * Asks the system for the host name and the account of the process, and builds the text that names
 * a client. Lookups that fail leave fields empty and raise no error.
 */
#include "mcp/identity/NodeRecord.h"

#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {

std::u16string computerName() {
  std::array<char, 256> host{};
  // One byte less than the array, so the last zero stays and a cut name is still terminated.
  if (::gethostname(host.data(), host.size() - 1) != 0) return {};
  std::string name(host.data());
  addrinfo hints{};
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (!name.empty() && ::getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0) {
    // The canonical name replaces the short one only when it has a dot, that is, when it is really
    // qualified.
    if (found && found->ai_canonname && std::strchr(found->ai_canonname, '.')) name = found->ai_canonname;
    ::freeaddrinfo(found);
  }
  return utf8ToUtf16(name.substr(0, 255));
}

ProcessAccount processAccount() {
  ProcessAccount account;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0 || size > 65'536) size = 16'384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  // No matching entry is reported as success with a null result, so both are checked. The strings
  // of the entry lie in `buffer` and are copied before it goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return account;
  account.name = utf8ToUtf16(std::string(found->pw_name).substr(0, 255));
  std::array<char, 256> domain{};
  if (::getdomainname(domain.data(), domain.size() - 1) == 0 && std::strcmp(domain.data(), "(none)") != 0)
    account.domain = utf8ToUtf16(domain.data());
  return account;
}

void ensureAccountLookedUp(NodeRecord& node) {
  if (node.accountLookedUp) return;
  // Set before the lookup, so a failed one is not repeated either.
  node.accountLookedUp = true;
  ProcessAccount account = processAccount();
  node.userName = std::move(account.name);
  node.userDomain = std::move(account.domain);
}

namespace mcp {

std::u16string clientIdentity(const TraceOrigin& origin) {
  if (origin.transport == TraceOrigin::Stdio)
    return u"stdio:pid:" + asciiToUtf16(std::to_string(origin.relayPid));
  if (!origin.session.empty()) return u"http:session:" + origin.session;
  return u"http:stateless";
}

}  // namespace mcp

}  // namespace qv
