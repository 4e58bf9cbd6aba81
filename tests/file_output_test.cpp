// Atomic replacement of a file: success replaces the text and keeps the
// permissions; every failure leaves the old file and no temporary behind.
// The tests run as root, so failures come from the file system's shape (a
// missing directory, a file used as a directory, a directory as the target)
// and from a file size limit, not from permissions.
#include "platform/file_output.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace kelvo::platform {
namespace {

namespace fs = std::filesystem;

class FileOutput : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelvo_file_output_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  static void put(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir;
};

TEST_F(FileOutput, ReplacesTheWholeTextAndKeepsThePermissions) {
  const std::string target = path("chart.svg");
  put(target, "an old chart that is longer than the new one\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);

  for (const FileSync sync : {FileSync::no, FileSync::yes}) {
    const std::string text = sync == FileSync::no ? "<svg/>\n" : std::string(100000, 'x');
    const FileOutputStatus status = write_file_atomically(target, text, sync);
    EXPECT_TRUE(status.ok()) << file_output_message(target, status);
    EXPECT_EQ(read(target), text);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::set<std::string>{"chart.svg"});
  }

  // A new file gets what creating it would give, not the temporary's 0600.
  const std::string fresh = path("new.svg");
  ASSERT_TRUE(write_file_atomically(fresh, "").ok());
  EXPECT_EQ(read(fresh), "");
  const mode_t mask = umask(022);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(FileOutput, FailureLeavesTheOldFileAndNoTemporary) {
  put(path("plain"), "a regular file\n");
  fs::create_directory(path("busy"));
  put(path("busy/inside"), "keeps the directory non-empty\n");
  struct Case {
    const char* target;
    FileStep step;
    int error_number;
  };
  const Case cases[] = {
      {"missing/chart.svg", FileStep::create_temporary, ENOENT},
      {"plain/chart.svg", FileStep::create_temporary, ENOTDIR},
      {"busy", FileStep::rename, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const FileOutputStatus status = write_file_atomically(path(c.target), "new text\n");
    EXPECT_EQ(status.failed_step, c.step);
    EXPECT_EQ(status.error_number, c.error_number);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(entries(), (std::set<std::string>{"busy", "plain"}));
    EXPECT_EQ(read(path("plain")), "a regular file\n");
    EXPECT_EQ(read(path("busy/inside")), "keeps the directory non-empty\n");
  }
  EXPECT_EQ(file_output_message("plain/chart.svg", {FileStep::create_temporary, ENOTDIR}),
            "plain/chart.svg: cannot create a temporary file beside it: Not a directory");
}

// A write that fails half-way (here: the file size limit) must not leave a
// half chart. The limit is set in a child, which reports through its status.
TEST_F(FileOutput, FailedWriteLeavesTheOldFile) {
  const std::string target = path("chart.svg");
  put(target, "old\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    const FileOutputStatus status = write_file_atomically(target, std::string(100000, 'x'));
    _exit(status.failed_step == FileStep::write && status.error_number == EFBIG ? 0 : 11);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_EQ(read(target), "old\n");
  EXPECT_EQ(entries(), std::set<std::string>{"chart.svg"});
}

}  // namespace
}  // namespace kelvo::platform
