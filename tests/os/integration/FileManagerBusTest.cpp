// The file manager on a session bus of the test's own: a stand-in service takes ShowItems, and the reveal
// hands it the file's address; without a bus the reveal falls back to the folder through the opener.

#include <systemd/sd-bus.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "os/integration/FileManagerBus.h"
#include "os/integration/ShellOpen.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A session bus daemon started for the test, stopped and collected with it.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
      ::close(out[0]);
      return;
    }
    // The address is its first line.
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// The file manager's part: it takes ShowItems and keeps the addresses it was given.
class StandInFileManager {
 public:
  explicit StandInFileManager(const std::string& address) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
        sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
      return;
    static const sd_bus_vtable kTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("ShowItems", "ass", "", &StandInFileManager::showItems, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    if (sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/FileManager1",
                                 "org.freedesktop.FileManager1", kTable, this) < 0 ||
        sd_bus_request_name(bus_, "org.freedesktop.FileManager1", 0) < 0)
      return;
    ready_ = true;
    loop_ = std::thread([this] {
      while (!stop_.load()) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 50'000);
      }
    });
  }
  ~StandInFileManager() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
  }
  bool ready() const { return ready_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  static int showItems(sd_bus_message* message, void* self, sd_bus_error*) {
    auto* manager = static_cast<StandInFileManager*>(self);
    char** uris = nullptr;
    const char* startup = nullptr;
    if (sd_bus_message_read_strv(message, &uris) < 0 || sd_bus_message_read(message, "s", &startup) < 0)
      return -EINVAL;
    {
      std::lock_guard lock(manager->mutex_);
      for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) manager->shown_.emplace_back(*uri);
    }
    for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) std::free(*uri);
    std::free(uris);
    return sd_bus_reply_method_return(message, "");
  }

  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread loop_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

class FileManagerBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) kept_ = address;
    // The reveal goes to the desktop itself: no stand-in opener.
    keptOpener_ = setShellOpener({});
  }
  void TearDown() override {
    setShellOpener(keptOpener_);
    if (kept_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", kept_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  std::optional<std::string> kept_;
  ShellOpener keptOpener_;
};

TEST_F(FileManagerBusTest, TheFileManagerOnTheBusIsAskedToShowTheFileSelected) {
  PrivateBus bus;
  if (!bus.started()) GTEST_SKIP() << "dbus-daemon could not be started";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  EXPECT_FALSE(fileManagerOnBus());
  StandInFileManager manager(bus.address());
  ASSERT_TRUE(manager.ready());
  EXPECT_TRUE(fileManagerOnBus());
  test::TempFolder folder;
  const std::string file = folder.write("a b%é.log", "x\n");
  const Checked<void> revealed = revealInFileManager(utf8ToUtf16(file), folder.wide());
  EXPECT_TRUE(revealed) << utf16ToUtf8(revealed.problem());
  EXPECT_EQ(manager.shown(), std::vector<std::string>{fileUri(utf8ToUtf16(file))});
}

TEST(FileManagerUriTest, AnAddressEncodesEveryByteOutsideTheUnreservedOnes) {
  EXPECT_EQ(fileUri(u"/var/log/a b%\u00E9.log"), "file:///var/log/a%20b%25%C3%A9.log");
}

TEST_F(FileManagerBusTest, WithoutABusTheAnswerSaysSo) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  EXPECT_FALSE(fileManagerOnBus());
  EXPECT_NE(showItemOnBus(u"/tmp").find(u"there is no session bus"), std::u16string::npos);
}

}  // namespace
}  // namespace qv
