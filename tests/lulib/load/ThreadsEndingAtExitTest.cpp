// A host's threads end while the process exits and unloads the library: a
// thread's end hands its return slot back to the store, and nothing it
// reaches may be gone. The host program (ThreadsEndingAtExitHost.c) races
// its threads' ends against its exit, so it runs many times; a fault shows
// as a failed exit, a sanitizer report or a hang.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

struct HostRun
{
    bool ended = false;  // false: it hung and was killed
    int status = 0;
    std::string output;  // stdout and stderr
};

// Runs the host with the given thread count, its output into a file,
// and kills it when it has not ended within the bound.
HostRun RunHost(const char* threads, std::chrono::milliseconds bound)
{
    HostRun run;
    char outputFile[] = "/tmp/ThreadsEndingAtExitXXXXXX";
    const int fd = mkstemp(outputFile);
    if (fd < 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(LULIB_THREADS_HOST_FILE), const_cast<char*>(threads), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, LULIB_THREADS_HOST_FILE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!run.ended) {
            const pid_t done = waitpid(pid, &run.status, WNOHANG);
            if (done == pid) {
                run.ended = true;
            } else if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &run.status, 0);
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    std::ifstream file(outputFile);
    std::stringstream text;
    text << file.rdbuf();
    run.output = text.str();
    unlink(outputFile);
    return run;
}

} // namespace

// Without the store staying, about one run in four of the sanitizer build
// reported a use of freed memory in the thread's end, or hung in the report.
TEST(ThreadsEndingAtExitTest, ThreadsThatEndWhileTheHostExitsReachNothingFreed)
{
    const int kRuns = 20;
    // A run takes well under a second; its exit waits at most 5 s for the
    // worker. A hang never ends.
    const std::chrono::milliseconds kRunBound(15000);
    const char* threadCounts[] = {"8", "32"};
    for (int i = 0; i < kRuns; ++i) {
        const char* threads = threadCounts[i % 2];
        const auto start = std::chrono::steady_clock::now();
        const HostRun run = RunHost(threads, kRunBound);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(run.ended) << "run " << i << " with " << threads << " threads hung: killed after "
                               << took.count() << " ms (bound " << kRunBound.count() << " ms)\n"
                               << run.output;
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << "run " << i << " with " << threads << " threads ended with status " << run.status << "\n"
            << run.output;
        ASSERT_EQ(run.output, "") << "run " << i << " with " << threads << " threads";
    }
}
