#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace velmo::test {

namespace fs = std::filesystem;

TestHome::TestHome() {
    std::string pattern = (fs::temp_directory_path() / "velmo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary home");
    path = pattern;
    auto const make = [this](char const* variable, char const* sub) {
        fs::path dir = fs::path(path) / sub;
        fs::create_directories(dir);
        setenv(variable, dir.c_str(), 1);
        return dir;
    };
    make("HOME", "home");
    make("XDG_CONFIG_HOME", "home/.config");
    make("XDG_DATA_HOME", "home/.local/share");
    make("XDG_CACHE_HOME", "home/.cache");
    fs::permissions(make("XDG_RUNTIME_DIR", "runtime"), fs::perms::owner_all,
                    fs::perm_options::replace);
    // A test run again in a child (a death test, a run under a limit) makes
    // its home within this one's, and every temporary folder goes there
    // too: a child ends without its destructors and the folder goes with
    // its parent's. Another account may pass through to what a test opens
    // to it there, as it could in the machine's temporary folder.
    fs::perms const passable =
        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(path, passable, fs::perm_options::replace);
    fs::permissions(make("TMPDIR", "tmp"), passable, fs::perm_options::replace);
    // LC_ALL outranks every other locale variable; Qt takes its texts'
    // languages from LANGUAGE even then.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
}

TestHome::~TestHome() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

}  // namespace velmo::test
