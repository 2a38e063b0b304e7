#pragma once

#include <QString>
#include <exception>
#include <utility>

// A render failed; the result code, not the exception, carries what happened.
class RenderException : public std::exception {};

// The work was cancelled through its AbortTester.
class RenderAbortException : public RenderException {};

// A render failed for a reason its user is told in these words (translated
// already), beside the result code.
class RenderFailure : public RenderException {
public:
    explicit RenderFailure(QString words) : words(std::move(words)) {}
    QString const& Words() const { return words; }

private:
    QString words;
};
