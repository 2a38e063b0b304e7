/*
 * Makes one memory file, checks that its /proc path opens that same file, and then refills it in
 * place for each input, so the path stays the same while the contents change; a failed step aborts
 * the process.
 */
#include "NamelessInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(char const* what) {
    std::perror(what);
    std::abort();
}

}  // namespace

NamelessInput::NamelessInput(char const* name)
    : descriptor(memfd_create(name, MFD_CLOEXEC)),
      path(QStringLiteral("/proc/self/fd/%1").arg(descriptor)) {
    if (descriptor < 0) Fail("memfd_create");
    // A fuzzer that could not open its input would read nothing and find
    // nothing, unseen.
    int const opened = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (opened < 0) Fail(path.toLocal8Bit().constData());
    struct stat held {};
    struct stat reopened {};
    bool const same = ::fstat(descriptor, &held) == 0 && ::fstat(opened, &reopened) == 0 &&
                      held.st_ino == reopened.st_ino && S_ISREG(reopened.st_mode);
    ::close(opened);
    if (!same) Fail("the input's path opens another file");
}

void NamelessInput::Hold(std::uint8_t const* data, std::size_t size) {
    // Cutting to zero first drops the former input's tail: 3 bytes held after 10 leave a file of
    // 3.
    if (::ftruncate(descriptor, 0) != 0) Fail("ftruncate");
    for (std::size_t done = 0; done < size;) {
        // One call may write fewer bytes than asked, so each pass goes on from done.
        ssize_t const wrote = ::pwrite(descriptor, data + done, size - done, off_t(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) Fail("pwrite");
        done += std::size_t(wrote);
    }
}
