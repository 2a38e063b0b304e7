/*
 * Computes row numbers for the look strips from names and counts alone, touching no widget.
 */
#include "camera/LookStripRules.h"

#include <algorithm>

#include "imaging/PseudoRandomSequence.h"

namespace LookStrips {

QList<int> StripOrder(QStringList const& childNames, QStringList const& fixed) {
    // -1 marks a fixed name that no child carries; it gets no row.
    QList<int> positions(fixed.size(), -1);
    QList<int> others;
    for (int child = 0; child < childNames.size(); ++child) {
        int const position = fixed.indexOf(childNames[child]);
        if (position < 0) {
            others << child;
            continue;
        }
        if (positions[position] >= 0) others << positions[position];
        positions[position] = child;
    }
    // A displaced child is appended late: names A, B, A with A fixed leave others as 1, 0, sorted
    // to 0, 1, and the order is 2, 0, 1.
    std::sort(others.begin(), others.end());
    QList<int> order;
    for (int const child : positions) {
        if (child >= 0) order << child;
    }
    return order + others;
}

std::int32_t DrawRow(PseudoRandomSequence& random, int rows, int avoid) {
    // A draw between 0 and 0 would divide by zero.
    if (rows <= 0) return -1;
    constexpr int kDraws = 6;
    std::int32_t row = random.Random(0, rows);
    for (int draw = 1; draw < kDraws && row == avoid; ++draw) row = random.Random(0, rows);
    return row;
}

}  // namespace LookStrips
