/*
 * Exercises the file helpers against real files, links, FIFOs and folders, each test in a
 * temporary folder of its own. Most tests first put something awkward where the helper will work,
 * then check the result, the reason given and what is left on disk. Failures come back as a return
 * value plus an out parameter, so both are compared. Contents are read back with a plain stream,
 * independent of the code under test.
 */
#include "platform/files/files.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace sc::files {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// catches a missing file.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Whatever is in the file's place, the read returns at once: a FIFO would block the open
// and a device would never end.
TEST(ReadRegular, TakesRegularFilesUpToTheLimitOnly) {
  testkit::TempDir dir;
  // Exactly 12 bytes, the limit passed below, so the limit itself must still be accepted; the
  // "past the limit" case has 13.
  std::ofstream(dir / "text") << "twelve bytes";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    // nullopt means the read was refused, while "" is a successful read of an empty file.
    std::optional<std::string> read;
    const char* why;
    bool absent = false;
  } cases[] = {
      {"a regular file", [&](const fs::path& p) { fs::copy_file(dir / "text", p); }, "twelve bytes", ""},
      {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, "", ""},
      {"a link to a regular file", [&](const fs::path& p) { fs::create_symlink(dir / "text", p); }, "twelve bytes", ""},
      {"no file", [](const fs::path&) {}, std::nullopt, "No such file or directory", true},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, std::nullopt, "not a regular file"},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt,
       "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt, "not a regular file"},
      {"past the limit", [](const fs::path& p) { std::ofstream(p) << "thirteen byte"; }, std::nullopt,
       "larger than 12 bytes"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir / ("case" + std::to_string(n++));
    c.make(file);
    // Fresh for each case, so a successful read must leave why empty and absent false.
    FileError error;
    EXPECT_EQ(ReadRegular(file, 12, error), c.read);
    EXPECT_EQ(error.why, c.why);
    EXPECT_EQ(error.absent, c.absent);
  }
}

TEST(OpenForAppend, AppendsToItsOwnFileAndRefusesLinksAndFifos) {
  testkit::TempDir dir;
  std::ofstream(dir / "victim") << "theirs\n";
  fs::create_symlink(dir / "victim", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string why;
  // Refused even though the link leads to an ordinary file, which must keep its contents.
  EXPECT_EQ(OpenForAppend(dir / "link", why), -1);
  EXPECT_EQ(why, "a symbolic link");
  EXPECT_EQ(OpenForAppend(dir / "fifo", why), -1);
  EXPECT_EQ(why, "not a regular file");
  EXPECT_EQ(readAll(dir / "victim"), "theirs\n");

  // The file is opened anew for each line, so the second open must keep what the first one wrote.
  for (const char* line : {"one\n", "two\n"}) {
    int fd = OpenForAppend(dir / "log", why);
    ASSERT_GE(fd, 0) << why;
    EXPECT_EQ(::write(fd, line, 4), 4);
    ::close(fd);
  }
  EXPECT_EQ(readAll(dir / "log"), "one\ntwo\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "log").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner
  // only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link planted where the file or its old fixed temporary name goes is replaced, never
// written through; nothing is left beside the file.
TEST(ReplaceAtomically, WritesANewFileAndNeverThroughALink) {
  testkit::TempDir dir;
  std::ofstream(dir / "victim") << "theirs";
  fs::create_symlink(dir / "victim", dir / "save.bin");
  fs::create_symlink(dir / "victim", dir / "save.bin.tmp");
  std::string why;
  // The pieces are written one after another, giving "head,body".
  ASSERT_TRUE(ReplaceAtomically(dir / "save.bin", {"head,", "body"}, Sync::Durable, why)) << why;
  EXPECT_EQ(readAll(dir / "victim"), "theirs");
  EXPECT_FALSE(fs::is_symlink(dir / "save.bin"));
  EXPECT_EQ(readAll(dir / "save.bin"), "head,body");
  // The new text is shorter than the old, 5 bytes against 9, so any leftover tail would show in
  // the next check.
  ASSERT_TRUE(ReplaceAtomically(dir / "save.bin", {"again"}, Sync::Cache, why)) << why;
  EXPECT_EQ(readAll(dir / "save.bin"), "again");
  // The victim, the file and the planted temporary link: no temporary of its own is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);

  // The parent folder does not exist, and the call must fail rather than create it.
  EXPECT_FALSE(ReplaceAtomically(dir / "missing" / "save.bin", {"x"}, Sync::Durable, why));
  EXPECT_EQ(why, "No such file or directory");
}

TEST(RemoveStaleTemporaries, RemovesTemporariesOnly) {
  testkit::TempDir dir;
  fs::path made;
  std::string why;
  // Made by the real function, so the cleanup is tested against the names it actually produces.
  int fd = CreateTemporary(dir / "ghost_2.bin", made, why);
  ASSERT_GE(fd, 0) << why;
  ::close(fd);
  const char* stale[] = {"ghost_3.bin.tmp", "ad_consent.json.tmp"};
  // Near misses: .tmp in the middle, a longer ending after .tmp, and .tmp with no name before it.
  const char* kept[] = {"prefs.db", "ghost_3.bin", "notes.tmp.txt", "a.tmp.toolong", ".tmp"};
  for (const char* name : stale) std::ofstream(dir / name) << "x";
  for (const char* name : kept) std::ofstream(dir / name) << "x";
  fs::create_symlink(dir / "prefs.db", dir / "link.tmp");
  fs::create_directory(dir / "folder.tmp");

  // Four are the created temporary, the two stale names and link.tmp; folder.tmp matches by name
  // but is a directory, so it stays.
  EXPECT_EQ(RemoveStaleTemporaries(dir.path()), 4);
  EXPECT_FALSE(fs::exists(made));
  for (const char* name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_FALSE(fs::is_symlink(dir / "link.tmp"));
  EXPECT_TRUE(fs::is_directory(dir / "folder.tmp"));
  EXPECT_TRUE(fs::exists(dir / "prefs.db")) << "a link goes, not what it points to";
}

TEST(CreatePrivateDirs, MakesMissingDirsPrivateAndLeavesExistingOnes) {
  testkit::TempDir dir;
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0755);
  std::error_code ec;
  ASSERT_TRUE(CreatePrivateDirs(dir / "shared" / "a" / "b", ec)) << ec.message();
  ASSERT_TRUE(CreatePrivateDirs(dir / "shared" / "a" / "b", ec)) << "an existing dir is fine";
  // The existing folder must keep its 0755, while both levels made below it get 0700. The first
  // element spells out std::pair so that the list's type can be deduced.
  for (auto [path, mode] : {std::pair{dir / "shared", 0755u}, {dir / "shared" / "a", 0700u}, {dir / "shared" / "a" / "b", 0700u}}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode) << path;
  }
  // A regular file where a parent folder is needed makes the call fail and report the cause
  // through ec.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(CreatePrivateDirs(dir / "file" / "a", ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);
}

}  // namespace
}  // namespace sc::files
