// The output files, the termination handling and the out-of-memory report
// of the companion tools, called directly: nothing is seen at the path before
// an output is finished, an output dropped unfinished leaves the earlier file,
// a pipe is written in place, a termination signal removes the temporary file
// or, while held, waits for the write, and memory that runs out where no
// handler sees it is still one line and exit status 4.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <thread>

#include "support/process_runner.h"
#include "toolkit/memory_exhaustion.h"
#include "toolkit/termination.h"
#include "toolkit/tool_files.h"
#include "tools/running_child.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own, named by process id and test name, so that test
// processes running side by side do not share files. Tests compare the whole folder listing, so a
// stray file fails them too.
class ToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / ("pushplan-tool-files-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The dying statements run in a fork of this process, so they see this folder.
    GTEST_FLAG_SET(death_test_style, "fast");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  std::vector<std::string> entries() const { return folder_entries(folder_); }

  fs::path folder_;
};

// Opens an output that must succeed. After a refusal the reason is recorded and std::get throws,
// so the test ends here instead of going on without an output.
OutputFile opened(const std::string& path) {
  auto output = open_output(path);
  if (auto* why = std::get_if<FileProblem>(&output)) ADD_FAILURE() << why->reason;
  return std::move(std::get<OutputFile>(output));
}

TEST_F(ToolFiles, NothingIsSeenAtThePathBeforeTheOutputIsFinished) {
  std::ofstream(path("answer"), std::ios::binary) << "earlier";
  {
    OutputFile output = opened(path("answer"));
    // The earlier answer and the temporary file, which is in the same folder.
    EXPECT_EQ(entries().size(), 2u);
    // The results of writing and finishing convert to false on success, hence EXPECT_FALSE.
    EXPECT_FALSE(write_output(output, "first "));
    EXPECT_FALSE(write_output(output, "second"));
    EXPECT_EQ(read_file(path("answer")), "earlier");
    EXPECT_FALSE(finish_output(output));
    EXPECT_EQ(read_file(path("answer")), "first second");
    EXPECT_EQ(entries(), std::vector<std::string>{"answer"});
  }
  // Read again after the output is destroyed: dropping a finished output must not touch the file.
  EXPECT_EQ(read_file(path("answer")), "first second");
}

TEST_F(ToolFiles, AnOutputDroppedUnfinishedLeavesTheEarlierFileOrNone) {
  std::ofstream(path("answer"), std::ios::binary) << "earlier";
  {
    OutputFile output = opened(path("answer"));
    EXPECT_FALSE(write_output(output, "half"));
    // Both the moved-from object and its new owner are destroyed at the end of the block; together
    // they must remove the temporary file and leave the earlier answer.
    OutputFile moved = std::move(output);
  }
  EXPECT_EQ(read_file(path("answer")), "earlier");
  { OutputFile fresh = opened(path("new")); }
  // Dropping the output for a path that had no file leaves neither an empty file nor a temporary
  // one.
  EXPECT_EQ(entries(), std::vector<std::string>{"answer"});
}

TEST_F(ToolFiles, APipeIsWrittenInPlaceAndStaysAPipe) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // The reader opens first, without blocking, because opening a pipe for writing waits for a
  // reader. Keeping it open also keeps the bytes readable once the writer has closed.
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    OutputFile output = opened(path("pipe"));
    EXPECT_FALSE(write_whole_output(output, "through the pipe"));
  }
  // Zeroed and longer than the 16 bytes expected, so the text read ends in a null for the string
  // comparison.
  char bytes[64] = {};
  EXPECT_EQ(::read(reader, bytes, sizeof bytes), 16);
  EXPECT_STREQ(bytes, "through the pipe");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(path("pipe")));
  EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
}

TEST_F(ToolFiles, AnOutputThatCannotBeMadeIsNamedWithTheReason) {
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {path("missing/answer"), "cannot create " + path("missing/answer") + ": No such file or directory"},
      {folder_.string(), "cannot create " + folder_.string() + ": Is a directory"},
  };
  for (const auto& c : cases) {
    auto output = open_output(c.path);
    ASSERT_TRUE(std::holds_alternative<FileProblem>(output)) << c.path;
    EXPECT_EQ(std::get<FileProblem>(output).reason, c.reason);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(ToolFiles, ATerminationSignalRemovesTheTemporaryFile) {
  // The statement runs in a forked child that must die of SIGTERM itself; an ordinary exit would
  // not match. The parent then looks at the folder the child left.
  EXPECT_EXIT(
      {
        remove_unfinished_outputs_on_termination();
        OutputFile output = opened(path("answer"));
        (void)write_output(output, "half");
        ::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(ToolFiles, AHeldSignalWaitsForTheWholeOutputEvenFromAnotherThread) {
  // First the holding thread raises the signal on itself, then another thread sends it to the
  // whole process.
  for (const bool other_thread : {false, true}) {
    EXPECT_EXIT(
        {
          remove_unfinished_outputs_on_termination();
          OutputFile output = opened(path("answer"));
          // Started before the hold, the other thread does not block the
          // signal, so it receives it and must leave it for the hold's end.
          std::atomic<bool> held{false};
          std::optional<std::thread> other;
          if (other_thread)
            other.emplace([&] {
              while (!held) std::this_thread::yield();
              ::kill(::getpid(), SIGTERM);
            });
          TerminationHold hold;
          if (other) {
            // Set only once the hold exists. Joining before the write means the signal has been
            // sent before any byte is written.
            held = true;
            other->join();
          } else {
            ::raise(SIGTERM);
          }
          (void)write_output(output, "whole");
          (void)finish_output(output);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // The child died of the signal, yet the file is complete, so the signal took effect only after
    // finish_output.
    EXPECT_EQ(read_file(path("answer")), "whole") << other_thread;
    EXPECT_EQ(entries(), std::vector<std::string>{"answer"}) << other_thread;
    // Removed so that the second round cannot pass on the first round's file.
    fs::remove(path("answer"));
  }
}

[[gnu::noinline]] void fail_to_allocate() { throw std::bad_alloc(); }

// The error std::thread throws when the system cannot start a thread, thrown by hand here.
[[gnu::noinline]] void fail_to_start_a_thread() {
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
}

// An exception that reaches a noexcept boundary calls std::terminate, so no catch further out can
// report it.
void allocates_where_nothing_catches() noexcept { fail_to_allocate(); }
void starts_a_thread_where_nothing_catches() noexcept { fail_to_start_a_thread(); }

TEST_F(ToolFiles, ExhaustedMemoryIsOneLineAndExitStatusFour) {
  EXPECT_EXIT(::_exit(exhausted_memory("pushplan-x", "reading the map")), ::testing::ExitedWithCode(4),
              "^pushplan-x: out of memory while reading the map\n$");
  EXPECT_EXIT(
      {
        report_exhausted_memory_at_termination("pushplan-x");
        remove_unfinished_outputs_on_termination();
        OutputFile output = opened(path("answer"));
        allocates_where_nothing_catches();
      },
      ::testing::ExitedWithCode(4), "^pushplan-x: out of memory\n$");
  // std::terminate does not run the destructor of `output`, so the temporary file has to be
  // removed on the termination path.
  EXPECT_EQ(entries(), std::vector<std::string>{});
  EXPECT_EXIT(
      {
        report_exhausted_memory_at_termination("pushplan-x");
        starts_a_thread_where_nothing_catches();
      },
      ::testing::ExitedWithCode(4), "^pushplan-x: out of memory\n$");
}

}  // namespace
