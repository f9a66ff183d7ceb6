#pragma once
// Runs a piece of a test in a child process as an ordinary user: a test run
// as root drops to uid and gid 65534 (nobody) there, so permission checks
// are real; any other user stays itself.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

constexpr uid_t kUnprivilegedId = 65534;

// The child's exit code: what `body` returns; 100 when the ids could not be
// dropped; -1 when the child did not end normally.
inline int exitCodeOfUnprivilegedChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
