#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// The fuzzer's input as a file that has no name in any folder, a file in
// memory: it is gone however the process ends (a crash, a timeout, its time
// up, a kill), where a file or folder in the temporary folder would stay
// behind. The readers open it by its path under /proc/self/fd.
class NamelessInput {
public:
    // Aborts where the system makes no such file, or its path does not open it.
    explicit NamelessInput(char const* name);
    NamelessInput(NamelessInput const&) = delete;
    NamelessInput& operator=(NamelessInput const&) = delete;

    // Makes the file hold these bytes and no others.
    void Hold(std::uint8_t const* data, std::size_t size);
    QString const& Path() const { return path; }

private:
    int descriptor;
    QString path;
};
