/*
 * Talks to the desktop's file manager through sd-bus, either to show one item or to learn whether
 * such a service can be reached. Both calls that use the bus open a connection of their own, make
 * blocking method calls on it and close it on return, so nothing is kept between calls. sd-bus
 * reports failure as a negative errno value, which ends up as a reason text or as false.
 */
#include "os/integration/FileManagerBus.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kObject = "/org/freedesktop/FileManager1";
constexpr std::uint64_t kCallTimeoutUs = 2'000'000;

struct BusClose {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;

struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// The session bus of DBUS_SESSION_BUS_ADDRESS (or the user's runtime folder); null when there is none.
Bus openSessionBus(int& failure) {
  sd_bus* bus = nullptr;
  failure = sd_bus_open_user(&bus);
  if (failure < 0) return nullptr;
  // The limit counts for each method call by itself, so fileManagerOnBus, which may make two
  // calls, can wait for two such periods.
  sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
  return Bus(bus);
}

bool nameListed(sd_bus* bus, const char* method, const char* signature, const char* argument) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  const int called =
      argument != nullptr
          ? sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               method, &error, &raw, signature, argument)
          : sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               method, &error, &raw, signature);
  sd_bus_error_free(&error);
  const Message reply(raw);
  if (called < 0) return false;
  if (argument != nullptr) {
    int owned = 0;
    return sd_bus_message_read(reply.get(), "b", &owned) >= 0 && owned != 0;
  }
  char** names = nullptr;
  if (sd_bus_message_read_strv(reply.get(), &names) < 0 || names == nullptr) return false;
  bool found = false;
  // The loop goes on after a match because the caller owns each string as well as the array, and
  // all of them have to be freed.
  for (char** name = names; *name != nullptr; ++name) {
    found = found || std::strcmp(*name, kService) == 0;
    std::free(*name);
  }
  std::free(names);
  return found;
}

}  // namespace

std::string fileUri(std::u16string_view path) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : utf16ToUtf8(path)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  return uri;
}

std::u16string showItemOnBus(std::u16string_view path) {
  int failure = 0;
  const Bus bus = openSessionBus(failure);
  if (!bus) return u"there is no session bus (" + utf8ToUtf16(std::strerror(-failure)) + u")";
  const std::string uri = fileUri(path);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* raw = nullptr;
  // In "ass" the array of strings takes its element count first, here 1, then its one URI; the
  // last "s" is the startup id.
  const int called = sd_bus_call_method(bus.get(), kService, kObject, kService, "ShowItems", &error, &raw,
                                        "ass", 1, uri.c_str(), "");
  const Message reply(raw);
  std::u16string reason;
  if (called < 0)
    reason = format(u"the file manager did not answer ({})",
                    utf8ToUtf16(error.message != nullptr ? error.message : std::strerror(-called)));
  // The error owns error.message, so it is freed only after the reason has copied the text.
  sd_bus_error_free(&error);
  return reason;
}

bool fileManagerOnBus() {
  int failure = 0;
  const Bus bus = openSessionBus(failure);
  if (!bus) return false;
  // The second question is asked only when nobody owns the name now: the bus may still be able to
  // start the service on demand.
  return nameListed(bus.get(), "NameHasOwner", "s", kService) ||
         nameListed(bus.get(), "ListActivatableNames", "", nullptr);
}

}  // namespace qv
