#pragma once

#include <exception>

// A render failed; the result code, not the exception, carries what happened.
class RenderException : public std::exception {};

// The work was cancelled through its AbortTester.
class RenderAbortException : public RenderException {};
