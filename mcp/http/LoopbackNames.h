#pragma once
// The Host and Origin checks that keep web pages from reaching the loopback endpoint through a name
// that resolves to this computer (DNS rebinding).

#include <cstdint>
#include <string_view>

namespace qv::mcp {

// On a loopback-only listener the name must be 127.0.0.1, localhost or [::1] (any case) and a port, when
// given, the endpoint's; on a network listener any non-empty value passes.
bool hostPasses(std::string_view host, std::uint16_t port, bool loopbackOnly);
// Only "http://" origins; on a loopback-only listener a loopback name with the endpoint's port, else
// exactly the Host value.
bool originPasses(std::string_view origin, std::string_view host, std::uint16_t port, bool loopbackOnly);

}  // namespace qv::mcp
