#pragma once
// Runs the vellomar-batch program as a child process that a test can signal.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../temp_folder.h"
#include "batch_command.h"

// Waits at most `limit` until the file has at least `count` lines.
inline bool waitForLines(const std::string& path, std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (linesOf(readBytes(path)).size() >= count)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The vellomar-batch program run as a child with its standard output and
// error going to files; killed and reaped at the end if still running.
class BatchProcess {
public:
    BatchProcess(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath)
    {
        std::vector<std::string> words{VELLOMAR_BATCH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, VELLOMAR_BATCH, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BatchProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BatchProcess(const BatchProcess&) = delete;
    BatchProcess& operator=(const BatchProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running()
    {
        if (pid_ <= 0)
            return false;
        const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
        if (ended == pid_)
            pid_ = -1;
        return pid_ > 0;
    }
    void signal(int number) const { ::kill(pid_, number); }
    // Waits at most `limit` for the process to end; false when it did not.
    bool waitForEnd(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // The raw wait status once it has ended.
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};
