// Under an address-space or data limit too low for its window the program
// ends at once, before anything of Qt starts, and says why with both
// figures; at the figure it shows its window. Below it the start failed in
// Qt's threads or the GL driver, with no word, or hung.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <string>

#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/WindowMemory.h"

namespace {

constexpr std::size_t kMegabyte = 1'000'000;

struct Started {
    int code = -1;
    QString output;
    QString errors;
};

// The program started offscreen under a limit of `limit` bytes on
// `resource`, once it ended.
Started StartUnder(int resource, std::size_t limit) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_DATA_DIR", VELMO_TEST_DATA_DIR);
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([resource, limit] {
        rlimit bound{};
        getrlimit(resource, &bound);
        bound.rlim_cur = limit;
        if (setrlimit(resource, &bound) != 0) _exit(126);
    });
    program.start(VELMO_SHOWN_TEST_PROGRAM);
    EXPECT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

bool HardLimitAllows(int resource, std::size_t limit) {
    rlimit bound{};
    return getrlimit(resource, &bound) == 0 &&
           (bound.rlim_max == RLIM_INFINITY || bound.rlim_max >= limit);
}

TEST(StartUnderALimitTest, EndsAtOnceWithBothFiguresBelowWhatTheWindowNeedsAndShowsItAtThat) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    struct Case {
        char const* what;
        int resource;
        std::size_t limit;
        std::size_t need;
        // Whether the program makes its application: for the box, or the window.
        bool application;
        bool box;
        bool shown;
    } const cases[] = {
        {"address space, no room for a box", RLIMIT_AS, kStartRefusalBoxNeedsBytes - kMegabyte,
         kWindowNeedsBytes, false, false, false},
        {"address space, room for the box alone", RLIMIT_AS, kWindowNeedsBytes - kMegabyte,
         kWindowNeedsBytes, true, true, false},
        {"address space, room for the window", RLIMIT_AS, kWindowNeedsBytes, kWindowNeedsBytes,
         true, false, true},
        {"data, no room for a box", RLIMIT_DATA, kStartRefusalBoxNeedsDataBytes - kMegabyte,
         kWindowNeedsDataBytes, false, false, false},
        {"data, room for the box alone", RLIMIT_DATA, kWindowNeedsDataBytes - kMegabyte,
         kWindowNeedsDataBytes, true, true, false},
        {"data, room for the window", RLIMIT_DATA, kWindowNeedsDataBytes, kWindowNeedsDataBytes,
         true, false, true},
    };
    for (Case const& c : cases) {
        if (!HardLimitAllows(c.resource, c.limit)) continue;
        Started const started = StartUnder(c.resource, c.limit);
        QString const needs = "needs " + MemoryText(c.need) + " of memory";
        QString const allows = "allows it " + MemoryText(c.limit) + ".";
        EXPECT_EQ(started.code, c.shown ? 0 : 255) << c.what;
        EXPECT_EQ(started.output.startsWith("application\n"), c.application)
            << c.what << ": " << started.output.toStdString();
        EXPECT_EQ(started.output.contains("box Tarnwick: The program " + needs), c.box)
            << c.what << ": " << started.output.toStdString();
        EXPECT_EQ(started.output.endsWith("shown\n"), c.shown)
            << c.what << ": " << started.output.toStdString();
        EXPECT_EQ(started.errors.contains(needs) && started.errors.contains(allows), !c.shown)
            << c.what << ": " << started.errors.toStdString();
    }
}

}  // namespace
