/*
 * Spells out, as plain data, which controls two panels should have disabled after each change in a
 * walk. A walk starts from the defaults, and its changes add up, so a step's list holds only when
 * the steps before it have been applied in order. The lists are joined from shared groups of
 * four-character keys, and the order of the groups is part of the expectation.
 */
#pragma once

#include <QVariant>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/ParameterKey.h"

namespace panels_test {

// Reads the key from its highest byte down, with shifts of 24, 16, 8 and 0: 0x43477374 gives
// "CGst". The unsigned cast keeps a negative key from shifting in sign bits.
inline std::string KeyText(int key) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[i] = char((unsigned(key) >> (24 - 8 * i)) & 0xFF);
    return text;
}

// A change through a control and the controls disabled afterwards, in table order.
struct RuleStep {
    int key;
    QVariant value;
    // The complete list after the step, not the difference from the step before.
    std::vector<std::string> disabled;
    char const* why;
};

// A walk over a panel's enabling rules from its registered defaults.
struct RuleWalk {
    std::vector<std::string> disabledByDefault;
    std::vector<RuleStep> steps;
};

// Keeps the order of the parts and any duplicates, so callers must pass the groups in table order.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto const& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::vector<std::string> const kFocusOff = {"CFsr", "CFst", "CFsl", "CFbr", "CFlb"};
inline std::vector<std::string> const kVignetteOff = {"EXvs", "EXrn", "EXvf", "EXda", "EXds"};
inline std::vector<std::string> const kDustOff = {"DSsi", "DSsl"};
inline std::vector<std::string> const kGrainSizeOff = {"CGau", "CGff", "CGsr", "CGsa"};

inline RuleWalk BlackAndWhiteWalk() {
    std::vector<std::string> const inks = {"BW1p", "BW1c", "BW2p", "BW2c"};
    auto const grainOff = Join({{"CGsh", "CGmi", "CGhi", "CGgo"}, kGrainSizeOff});
    auto const age = Join({kVignetteOff, kDustOff});
    // The inks and the focus group stay disabled in every list made here; a step that enables one
    // of them has to use Join directly.
    auto const all = [&](std::vector<std::string> grain, std::vector<std::string> ir,
                         std::vector<std::string> ageOff) {
        return Join({inks, kFocusOff, grain, ir, ageOff});
    };
    // Earlier values stay in force: with DSst at 5 only DSsl is off, DSss at 5 frees it too, and
    // DSst back at 0 changes nothing because DSss is still 5. The last step frees BW1p and BW1c,
    // so it lists just the second ink pair.
    return {
        all(grainOff, {"IRhg"}, age),
        {
            {"CGst"_key, 10.0, all({"CGsa"}, {"IRhg"}, age), "automatic grain size"},
            {"CGau"_key, false, all({"CGff", "CGsr"}, {"IRhg"}, age), "absolute size"},
            {"CGst"_key, 0.0, all(grainOff, {"IRhg"}, age), "no grain"},
            {"CGau"_key, true, all(grainOff, {"IRhg"}, age), "automatic, no grain"},
            {"IRho"_key, 1, all(grainOff, {}, age), "halation"},
            {"EXva"_key, -20, all(grainOff, {}, kDustOff), "white vignette"},
            {"DSst"_key, 5, all(grainOff, {}, {"DSsl"}), "dust"},
            {"DSss"_key, 5, all(grainOff, {}, {}), "dust and scratches"},
            {"DSst"_key, 0, all(grainOff, {}, {}), "scratches keep the size"},
            {"DSss"_key, 0, all(grainOff, {}, kDustOff), "neither"},
            {"BW1s"_key, 30, Join({{"BW2p", "BW2c"}, kFocusOff, grainOff, kDustOff}), "first ink"},
        }};
}

inline RuleWalk ColorFilmWalk() {
    auto const grainOff = Join({{"CGsh", "CGmi", "CGhi", "CGgo", "CGgc"}, kGrainSizeOff});
    auto const age = Join({kVignetteOff, kDustOff});
    auto const all = [&](std::vector<std::string> filter, std::vector<std::string> grain,
                         std::vector<std::string> ageOff) {
        return Join({filter, kFocusOff, grain, ageOff});
    };
    std::vector<std::string> const manual = {"CGff", "CGsr"};
    // EXva goes to -40 and back to 0 to show that the vignette group is disabled again. The
    // closing 0.5 for CFsa must count as an amount: a rule that cut it to a whole number would see
    // 0 and leave all five focus controls disabled.
    return {all({"CFfc"}, grainOff, age),
            {
                {"CFfd"_key, 40, all({}, grainOff, age), "filter density"},
                {"CGst"_key, 1.5, all({}, {"CGsa"}, age), "automatic grain size"},
                {"CGau"_key, false, all({}, manual, age), "absolute size"},
                {"BWpu"_key, 2.0, all({}, manual, age), "push stays enabled"},
                {"EXva"_key, -40, all({}, manual, kDustOff), "white vignette"},
                {"EXva"_key, 0, all({}, manual, age), "no vignette"},
                {"DSss"_key, 3, all({}, manual, kVignetteOff), "scratches: size and length"},
                {"CFsa"_key, 0.5, Join({{"CFbr", "CFlb"}, manual, kVignetteOff}),
                 "a fractional sharpen amount"},
            }};
}

}  // namespace panels_test
