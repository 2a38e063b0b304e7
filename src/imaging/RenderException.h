#pragma once

#include <QString>
#include <exception>
#include <new>
#include <utility>

// A render failed; the result code, not the exception, carries what happened.
class RenderException : public std::exception {};

// The work was cancelled through its AbortTester.
class RenderAbortException : public RenderException {};

// A render failed for a reason its user is told in these words (translated
// already), beside the result code. Where it failed only as a file it read
// was being written meanwhile, that file's path comes with them: the same
// failure comes again while the file is written, and not once it stands still.
class RenderFailure : public RenderException {
public:
    explicit RenderFailure(QString words, QString changingFile = {})
        : words(std::move(words)), changingFile(std::move(changingFile)) {}
    QString const& Words() const { return words; }
    QString const& ChangingFile() const { return changingFile; }

private:
    QString words;
    QString changingFile;
};

// A render refused before it began, for want of memory the process can have:
// out of memory as far as a result code tells, with why in words for the
// user.
class RenderRefusedException : public std::bad_alloc {
public:
    explicit RenderRefusedException(QString why) : why(std::move(why)) {}
    char const* what() const noexcept override { return "render refused for want of memory"; }

    QString const why;
};
