/*
 * Evaluates rule tables that switch controls on and off. Apply picks the rules of the changed key,
 * Holds joins their conditions, and Passes reduces a value to a number before testing it. Other
 * values come through the live callback at the time of the test.
 */
#include "panels/EnablingRules.h"

namespace enabling {

namespace {

bool Passes(Condition const& condition, QVariant const& changed, LiveValue const& live) {
    QVariant const value = condition.key == kChangedValue ? changed : live(condition.key);
    bool ok = false;
    double number = 0.0;
    switch (condition.readAs) {
        case ReadAs::Int:
            number = value.toInt(&ok);
            break;
        case ReadAs::Real:
            number = value.toDouble(&ok);
            break;
        case ReadAs::Bool:
            ok = value.canConvert<bool>();
            number = ok && value.toBool() ? 1.0 : 0.0;
            break;
    }
    // An unreadable value thus fails Positive, NonZero and IsTrue but passes IsFalse.
    if (!ok) number = 0.0;
    switch (condition.test) {
        case Test::Positive:
            return number > 0.0;
        case Test::NonZero:
            return number != 0.0;
        case Test::IsTrue:
            return number != 0.0;
        case Test::IsFalse:
            return number == 0.0;
    }
    return false;
}

}  // namespace

bool Holds(Rule const& rule, QVariant const& changed, LiveValue const& live) {
    bool const first = Passes(rule.first, changed, live);
    switch (rule.join) {
        case Join::Alone:
            return first;
        case Join::And:
            // The second value is read only if the first condition holds.
            return first && Passes(rule.second, changed, live);
        case Join::Or:
            return first || Passes(rule.second, changed, live);
    }
    return first;
}

void Apply(std::vector<Rule> const& rules, int key, QVariant const& changed, LiveValue const& live,
           SetEnabled const& setEnabled) {
    // If several rules of the key name the same control, the last one decides its state.
    for (Rule const& rule : rules) {
        if (rule.changedKey != key) continue;
        bool const enabled = Holds(rule, changed, live);
        for (int control : rule.controls) setEnabled(control, enabled);
    }
}

}  // namespace enabling
