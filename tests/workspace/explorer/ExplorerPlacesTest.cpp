// What the Explorer's tree shows besides folders: the mounted file systems of This Computer and the grouping
// of event-log channels.

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "workspace/explorer/EventChannelGroups.h"
#include "workspace/explorer/MountedDrives.h"

namespace qv {
namespace {

// The rows for proc, tmpfs and /boot/efi are left out and the others keep the table's order. The
// file system type alone does not decide: vfat is kept under /media but dropped at /boot/efi. The
// table writes a blank in a path as \040, its octal code, and the label must show it as a blank
// again.
TEST(ExplorerPlacesTest, TheMountTableGivesTheRootsPeopleKeepFilesOn) {
  const char table[] =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/me/USB\\040Stick vfat rw 0 0\n"
      "server:/export /mnt/share nfs4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda3 /boot/efi vfat rw 0 0\n";
  const std::vector<DriveRoot> roots = parseMountTable(table);
  std::vector<std::string> labels;
  for (const DriveRoot& root : roots) labels.push_back(toUtf8(driveLabel(root)));
  EXPECT_EQ(labels, (std::vector<std::string>{"File System (/)", "Removable Disk (/media/me/USB Stick)",
                                              "Network Drive (/mnt/share)", "File System (/home)"}));
}

// Dashes split the part before the slash for the Microsoft names, while Vendor-App stays one
// group. Without a slash, or with nothing after it, the whole name is the log name and there are
// no groups.
TEST(ExplorerPlacesTest, ChannelNamesGiveGroupsAndALogName) {
  const struct {
    const char16_t* name;
    std::vector<std::u16string> groups;
    const char16_t* log;
  } cases[] = {
      {u"Microsoft-Windows-PowerShell/Operational",
       {u"Microsoft", u"Windows", u"PowerShell"},
       u"Operational"},
      {u"Microsoft-Office/Alerts", {u"Microsoft", u"Office"}, u"Alerts"},
      {u"Vendor-App/Admin", {u"Vendor-App"}, u"Admin"},
      {u"Journal", {}, u"Journal"},
      {u"Odd/", {}, u"Odd/"},
  };
  for (const auto& c : cases) {
    const ChannelPlace place = splitChannelName(c.name);
    EXPECT_EQ(place.groups, c.groups) << toUtf8(c.name);
    EXPECT_EQ(place.logName, c.log) << toUtf8(c.name);
  }
  EventChannelInfo analytic;
  analytic.name = u"Vendor/Trace";
  analytic.type = 2;
  EXPECT_FALSE(isChannelShownByDefault(analytic));
  analytic.type = 1;
  EXPECT_TRUE(isChannelShownByDefault(analytic));
  // The name security is shown with type 3 too, and its lower-case spelling is enough.
  analytic.name = u"security";
  analytic.type = 3;
  EXPECT_TRUE(isChannelShownByDefault(analytic));
}

}  // namespace
}  // namespace qv
