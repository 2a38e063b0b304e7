// Under an address-space limit too low for its window the program ends at
// once, before anything of Qt starts, and says why with both figures; at the
// figure it shows its window. Below it the start failed in Qt's threads or
// the GL driver, with no word, or hung.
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

// The program started offscreen under an address-space limit of `limit`
// bytes, once it ended.
Started StartUnder(std::size_t limit) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_DATA_DIR", VELMO_TEST_DATA_DIR);
    program.setProcessEnvironment(environment);
    program.setChildProcessModifier([limit] {
        rlimit bound{};
        getrlimit(RLIMIT_AS, &bound);
        bound.rlim_cur = limit;
        if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(126);
    });
    program.start(VELMO_SHOWN_TEST_PROGRAM);
    EXPECT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

bool HardLimitAllows(std::size_t limit) {
    rlimit bound{};
    return getrlimit(RLIMIT_AS, &bound) == 0 &&
           (bound.rlim_max == RLIM_INFINITY || bound.rlim_max >= limit);
}

TEST(StartUnderALimitTest, EndsAtOnceWithBothFiguresBelowWhatTheWindowNeedsAndShowsItAtThat) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    if (!HardLimitAllows(kWindowNeedsBytes)) GTEST_SKIP() << "the hard limit is lower";
    QString const needs = "needs " + MemoryText(kWindowNeedsBytes) + " of memory";
    struct Case {
        char const* what;
        std::size_t limit;
        // Whether the program makes its application: for the box, or the window.
        bool application;
        bool box;
        bool shown;
    } const cases[] = {
        {"no room for a box", kStartRefusalBoxNeedsBytes - kMegabyte, false, false, false},
        {"room for the box alone", kWindowNeedsBytes - kMegabyte, true, true, false},
        {"room for the window", kWindowNeedsBytes, true, false, true},
    };
    for (Case const& c : cases) {
        Started const started = StartUnder(c.limit);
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
