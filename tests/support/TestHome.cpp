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
