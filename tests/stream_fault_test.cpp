// The built program with its standard streams closed or failing: a closed
// input is an end of input, and every lost write (a closed output, a full
// disk, a file size limit) ends the run with status 1 and one line naming
// the cause.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* worked_example = "100\n10\n-170\n";
// A bandwidth of 0 stops the run on an error report, which is output too.
constexpr const char* run_error_example = "100\n0\n";

struct Outcome {
  bool ended = false;  // within the deadline
  int status = -1;
  std::string error_text;
};

// A file holding text, for standard input; removed at once, open as long as
// the descriptor is.
int input_file(const std::string& text) {
  char name[] = "/tmp/kelvo_stream_fault_XXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return -1;
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Runs the program with standard input from `input` and standard error
// collected; `arrange` sets up the rest in the child, just before exec.
Outcome run_program(int input, const std::function<void()>& arrange, const std::vector<std::string>& arguments = {}) {
  Outcome outcome;
  std::vector<const char*> argv{KELVO_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  int err[2];
  if (::pipe(err) != 0) return outcome;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], STDERR_FILENO);
    ::close(err[0]);
    ::close(err[1]);
    if (input >= 0) {
      ::dup2(input, STDIN_FILENO);
      ::close(input);
    }
    arrange();
    ::execv(KELVO_BINARY, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  ::close(err[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{err[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.error_text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(err[0]);
  int raw = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &raw, WNOHANG) == pid) {
      outcome.ended = true;
      outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return outcome;
    }
    ::usleep(10000);
  }
  ::kill(pid, SIGKILL);  // hung: the test fails on `ended`
  ::waitpid(pid, &raw, 0);
  return outcome;
}

// Standard output to a file of its own, removed at once; the limit on a
// file's size, with SIGXFSZ at its default action as a shell's `ulimit -f`
// leaves it.
void to_file_of_at_most(rlim_t bytes) {
  char name[] = "/tmp/kelvo_stream_fault_XXXXXX";
  const int fd = ::mkstemp(name);
  ::unlink(name);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_DFL);
}

void to_dev_null() {
  const int fd = ::open("/dev/null", O_WRONLY);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
}

TEST(ClosedStreams, ClosedInputIsAnEndOfInput) {
  const Outcome outcome = run_program(-1, [] {
    to_dev_null();
    ::close(STDIN_FILENO);
  });
  ASSERT_TRUE(outcome.ended) << "hung";
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error_text, "kelvo: input ended before an answer to \"ENTER FREQUENCY (MHZ)\"\n");
}

struct FailingOutput {
  const char* name;
  std::function<void()> arrange;
  const char* cause;
};

TEST(FailingOutput, EveryLostWriteFailsTheRunWithItsCause) {
  const FailingOutput cases[] = {
      {"closed", [] { ::close(STDOUT_FILENO); }, "Bad file descriptor"},
      {"closed with a closed input", [] { ::close(STDOUT_FILENO), ::close(STDIN_FILENO); }, "Bad file descriptor"},
      {"full disk",
       [] {
         const int fd = ::open("/dev/full", O_WRONLY);
         ::dup2(fd, STDOUT_FILENO);
         ::close(fd);
       },
       "No space left on device"},
      // The limit falls within the output, short as it is for the run that
      // stops on an error.
      {"file size limit", [] { to_file_of_at_most(120); }, "File too large"},
  };
  // The lost output is the one line, even after a run that stopped on an
  // error whose report did not get out.
  for (const FailingOutput& test : cases) {
    for (const char* entries : {worked_example, run_error_example}) {
      SCOPED_TRACE(std::string(test.name) + (entries == worked_example ? "" : ", after an error"));
      const int input = input_file(entries);
      ASSERT_GE(input, 0);
      const Outcome outcome = run_program(input, test.arrange);
      ::close(input);
      ASSERT_TRUE(outcome.ended) << "hung";
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.error_text, std::string("kelvo: cannot write the output: ") + test.cause + "\n");
    }
  }
}

// Past a file size limit, with SIGXFSZ at its default: a sweep, the screen
// run from options and the chart each end with status 1 and their line, and
// the chart's old file stays as it was, with nothing beside it.
TEST(FailingOutput, AFileSizeLimitFailsEveryRunWithItsLine) {
  char pattern[] = "/tmp/kelvo_size_limit_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string chart = dir + "/chart.svg";
  struct Run {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::string lost_output = "kelvo: cannot write the output: File too large\n";
  const Run runs[] = {
      {"sweep", {"--sweep", "1:1000:2000", "-b", "10", "--format", "csv"}, lost_output},
      {"table", {"--sweep", "1:1000:200", "-b", "10", "--format", "table"}, lost_output},
      {"screen run", {"-f", "100", "-b", "10", "-n", "-170"}, lost_output},
      {"chart", {"--plot", chart, "-b", "10"}, "kelvo: " + chart + ": cannot write it: File too large\n"},
      {"chart on standard output", {"--plot", "-", "-b", "10"}, lost_output},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    std::ofstream(chart) << "old\n";
    const int input = input_file("");
    ASSERT_GE(input, 0);
    const Outcome outcome = run_program(input, [] { to_file_of_at_most(120); }, run.arguments);
    ::close(input);
    ASSERT_TRUE(outcome.ended) << "hung";
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error_text, run.line);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"chart.svg"});
    std::stringstream kept;
    kept << std::ifstream(chart).rdbuf();
    EXPECT_EQ(kept.str(), "old\n");
  }
  std::filesystem::remove_all(dir);
}

// A terminal whose type promises no cursor sequences and a locale that is not
// UTF-8: the whole dialogue, with an erase back across a wrap and a typed
// non-ASCII letter, writes no escape sequence and no byte outside ASCII.
TEST(PlainTerminal, DumbTypeAndAsciiLocaleWriteOnlyAscii) {
  const std::vector<std::vector<const char*>> settings = {{"TERM=dumb", "LANG=C"},
                                                          {"TERM=unknown-type", "LC_ALL=POSIX"}};
  for (const auto& environment : settings) {
    SCOPED_TRACE(environment[0]);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::unsetenv("LC_ALL");
      ::unsetenv("LC_CTYPE");
      for (const char* setting : environment) ::putenv(const_cast<char*>(setting));
      for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) ::signal(number, SIG_DFL);
      ::execl(KELVO_BINARY, KELVO_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::string output;
    const auto read_for = [&](int ms) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      char buffer[4096];
      while (std::chrono::steady_clock::now() < end) {
        pollfd wait{master, POLLIN, 0};
        if (::poll(&wait, 1, 20) <= 0) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        output.append(buffer, static_cast<std::size_t>(n));
      }
    };
    // Each key waits for the program's answer to the one before, so that a
    // slow machine cannot merge the lone Escape with the digits after it.
    const auto read_until_more = [&] {
      const std::size_t before = output.size();
      for (int i = 0; i < 500 && output.size() == before; ++i) read_for(20);
      read_for(50);
    };
    read_until_more();
    const std::string keys[] = {"\xc3\xa9" + std::string(59, '1'), std::string(5, '\x7f'), "\x1b",
                                "100\r", "10\r", "-170\r"};
    for (const std::string& key : keys) {
      ASSERT_EQ(::write(master, key.data(), key.size()), static_cast<ssize_t>(key.size()));
      read_until_more();
    }
    int status = 0;
    pid_t ended = 0;
    // Once the program has closed the terminal a read returns at once, so
    // the wait sleeps between its looks.
    for (int i = 0; i < 500 && ended == 0; ++i) {
      read_for(20);
      ended = ::waitpid(pid, &status, WNOHANG);
      if (ended == 0) ::usleep(20000);
    }
    EXPECT_EQ(ended, pid) << output;
    read_for(50);
    ::close(master);
    if (ended == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    EXPECT_NE(output.find("POWER DENSITY = -98.5 DBM/M^2)"), std::string::npos) << output;
    EXPECT_NE(output.find("(MHZ)? ?1"), std::string::npos) << output;  // the letter, echoed as one cell
    for (const char ch : output) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte < 0x80 && byte != 0x1b) << +byte;
    }
  }
}

}  // namespace
