#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TestHome.h"

namespace {

// A private X server with one 1600 x 1200 screen and no window manager, for
// tests of windows that move and resize themselves. It picks a free display
// number itself, so test programs can run side by side.
class XvfbServer {
public:
    ~XvfbServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // The display name (":N"), or empty when the server did not start.
    std::string Start() {
        int fds[2];
        if (pipe(fds) != 0) return {};
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string const fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        return number.empty() ? std::string() : ":" + number;
    }

private:
    pid_t pid = -1;
};

bool Listing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    velmo::test::TestHome home;
    XvfbServer server;
    // Listing the tests needs no screen.
    if (Listing(argc, argv)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        std::string const display = server.Start();
        if (display.empty()) {
            std::fprintf(stderr, "Xvfb did not start (scripts/setup.sh installs it)\n");
            return 1;
        }
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
