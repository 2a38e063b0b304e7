#pragma once

#include <utility>
#include <vector>

// What an operation's work weighs in its task's progress: a weight for each
// part it reports into, in the order it reports them (run.Progress(*this, part));
// none for an operation that reports nothing.
using ProgressWeights = std::vector<double>;

// The parts of its task's progress a prepared operation reports into, with
// their weights, declared as it is prepared; it reports into no other.
class DeclaredProgress {
public:
    ProgressWeights const& Progress() const { return progress; }

protected:
    void DeclareProgress(ProgressWeights weights) { progress = std::move(weights); }

private:
    ProgressWeights progress;
};
