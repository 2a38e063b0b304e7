#pragma once

#include <string>

namespace velmo::test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of
// the object, so that no test reads or writes a real home.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(TestHome const&) = delete;
    TestHome& operator=(TestHome const&) = delete;

    std::string const& Path() const { return path; }

private:
    std::string path;
};

}  // namespace velmo::test
