#pragma once

#include <QVariant>
#include <functional>
#include <vector>

// A panel's rules for enabling controls that only matter while another
// control is in use, as data: after a key changes, each rule of that key sets
// its controls' enabled state to whether its condition holds.
namespace enabling {

// Stands for the changed value itself in a condition.
inline constexpr int kChangedValue = 0;

enum class ReadAs { Int, Real, Bool };
enum class Test { Positive, NonZero, IsTrue, IsFalse };

// One test of one value: the changed one or a live one read by key. A value
// that is missing or does not convert reads as 0 or false.
struct Condition {
    int key;
    ReadAs readAs;
    Test test;
};

enum class Join { Alone, And, Or };

struct Rule {
    int changedKey;
    std::vector<int> controls;
    Condition first;
    Join join = Join::Alone;
    Condition second = {kChangedValue, ReadAs::Int, Test::Positive};
};

using LiveValue = std::function<QVariant(int key)>;
using SetEnabled = std::function<void(int controlKey, bool enabled)>;

bool Holds(Rule const& rule, QVariant const& changed, LiveValue const& live);

// Applies every rule of key, in table order.
void Apply(std::vector<Rule> const& rules, int key, QVariant const& changed, LiveValue const& live,
           SetEnabled const& setEnabled);

}  // namespace enabling
