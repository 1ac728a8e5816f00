/*
 * Puts real descriptors of the system through standardStreamUsable, making each sort first,
 * checking them together and closing at the end what is still open.
 */
#include "app/entry/StartupMessageBox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

// Only a descriptor that carries the text to someone spares the user the message box.
TEST(StartupMessageBoxTest, FilesAndPipesAreUsableNullClosedAndSocketsAreNot) {
  test::TempFolder folder;
  const int file = ::open(folder.path("err.txt").c_str(), O_CREAT | O_WRONLY, 0600);
  const int null = ::open("/dev/null", O_WRONLY);
  int pipeEnds[2] = {-1, -1};
  int socketEnds[2] = {-1, -1};
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, socketEnds), 0);
  // A duplicate closed at once gives a number that was just valid; opening anything between here
  // and the checks could take that number again and make it live.
  const int closed = ::dup(null);
  ::close(closed);

  EXPECT_TRUE(standardStreamUsable(file));
  EXPECT_TRUE(standardStreamUsable(pipeEnds[1]));
  EXPECT_FALSE(standardStreamUsable(null));
  EXPECT_FALSE(standardStreamUsable(socketEnds[0]));
  EXPECT_FALSE(standardStreamUsable(closed));

  for (const int fd : {file, null, pipeEnds[0], pipeEnds[1], socketEnds[0], socketEnds[1]}) ::close(fd);
}

}  // namespace
}  // namespace qv::app
