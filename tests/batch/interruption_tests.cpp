/*
 * Checks that an InterruptWatch turns a first SIGINT or SIGTERM into a stop request with the exit
 * code 130 or 143, and puts back the handler that was there before once it goes out of scope. A
 * death test shows that a second signal during the watch ends the process by that signal.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include "batch/interruption.h"

namespace {

// Written from a signal handler, so it is a volatile sig_atomic_t.
volatile sig_atomic_t ownHandlerCalls = 0;
void ownHandler(int) { ownHandlerCalls = ownHandlerCalls + 1; }

TEST(InterruptWatch, NotesTheFirstSignalAndGivesTheHandlerBackAfterwards)
{
    for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        struct sigaction own {};
        own.sa_handler = ownHandler;
        sigemptyset(&own.sa_mask);
        struct sigaction before {};
        ASSERT_EQ(sigaction(signal, &own, &before), 0);
        ownHandlerCalls = 0;
        {
            InterruptWatch watch;
            EXPECT_FALSE(stopRequested());
            EXPECT_EQ(interruptedExitCode(), 0);
            raise(signal);
            EXPECT_TRUE(stopRequested());
            EXPECT_EQ(interruptedExitCode(), exitCode);
        }
        // Still zero, so the watch's own handler took the signal, not ownHandler.
        EXPECT_EQ(ownHandlerCalls, 0);
        raise(signal);
        EXPECT_EQ(ownHandlerCalls, 1);
        sigaction(signal, &before, nullptr);
    }
}

TEST(InterruptWatchDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // The block runs in a child process; _exit(0) is reached only if the second raise did not
        // kill it.
        EXPECT_EXIT(
            {
                InterruptWatch watch;
                raise(signal);
                raise(signal);
                _exit(0);
            },
            testing::KilledBySignal(signal), "");
    }
}

}  // namespace
