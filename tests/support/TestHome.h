#pragma once

#include <string>

namespace velmo::test {

// Points HOME, the XDG folders and the temporary folder at a fresh
// temporary folder for the life of the object, so that no test reads or
// writes a real home nor leaves anything behind as it ends, and sets the
// language and locale to C (English texts, numbers with a decimal point), so
// that no test reads the user's: the tests and the programs they start speak
// English whatever the machine's language. Made before the application
// object, which reads them.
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
