#pragma once

// A test run again in a program of its own started under an address-space
// limit: what a program sets up as it starts under one, a test that lowers
// its own limit later cannot show.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/AddressSpaceMapped.h"

namespace test_support {

inline constexpr char kStartedUnderALimit[] = "VELMO_TEST_STARTED_UNDER_A_LIMIT";

// Whether this is the run started under the limit.
inline bool StartedUnderALimit() {
    return std::getenv(kStartedUnderALimit) != nullptr;
}

// Runs the current test again under a limit of 8 GB beyond what this
// process maps (within a hard limit it runs under); its exit status, or -1
// where it did not end by itself within two minutes (it is ended then).
// Everything is made before the fork: the child of a process with threads
// may only call what is safe after it.
inline int RunTheTestAgainUnderALimit() {
    testing::TestInfo const* const test = testing::UnitTest::GetInstance()->current_test_info();
    std::string const filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string const marker = std::string(kStartedUnderALimit) + "=1";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(marker.c_str()));
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>("under-a-limit"),
                               const_cast<char*>(filter.c_str()), nullptr};
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) return -1;
    limit.rlim_cur =
        std::min<rlim_t>(AddressSpaceMapped() + (std::size_t{8} << 30), limit.rlim_max);
    pid_t const child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    int status = 0;
    auto const end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    if (ended != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace test_support

// Opens a test whose body runs in the program started under the limit: the
// test runs itself again there and ends here. The checkers map shadows no
// such limit holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMO_TEST_STARTED_UNDER_A_LIMIT() \
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping"
#else
#define VELMO_TEST_STARTED_UNDER_A_LIMIT()                        \
    if (!test_support::StartedUnderALimit()) {                    \
        EXPECT_EQ(test_support::RunTheTestAgainUnderALimit(), 0); \
        return;                                                   \
    }                                                             \
    static_assert(true)
#endif
