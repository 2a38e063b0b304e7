/*
 * Reduces the matrix to upper triangular form with ones on the diagonal, applying each step to b
 * as well, then clears the columns from the right. For 2x + y = 5 and x + 3y = 10, elimination
 * leaves b as 2.5 and 3, and the way back turns 2.5 into 2.5 - 0.5 * 3 = 1.
 */
#include "effects/LinearSystem.h"

#include <cmath>
#include <utility>

bool SolveLinearSystem(std::vector<float>& a, std::vector<float>& b, int n) {
    auto at = [&a, n](int row, int column) -> float& { return a[row * n + column]; };
    for (int column = 0; column < n; ++column) {
        int pivotRow = column;
        for (int row = column + 1; row < n; ++row) {
            if (std::fabs(at(row, column)) > std::fabs(at(pivotRow, column))) pivotRow = row;
        }
        // Written as a negated comparison so that a pivot that is not a number fails too.
        if (!(std::fabs(at(pivotRow, column)) >= 1e-10f)) return false;
        if (pivotRow != column) {
            for (int k = 0; k < n; ++k) std::swap(at(pivotRow, k), at(column, k));
            std::swap(b[pivotRow], b[column]);
        }
        float const pivot = at(column, column);
        for (int k = column; k < n; ++k) at(column, k) /= pivot;
        b[column] /= pivot;
        for (int row = column + 1; row < n; ++row) {
            float const factor = at(row, column);
            if (factor == 0.0f) continue;
            for (int k = column; k < n; ++k) at(row, k) -= factor * at(column, k);
            b[row] -= factor * b[column];
        }
    }
    // Going from the right, b[column] is already final when the rows above subtract it.
    for (int column = n - 1; column > 0; --column) {
        for (int row = 0; row < column; ++row) {
            b[row] -= at(row, column) * b[column];
            at(row, column) = 0.0f;
        }
    }
    return true;
}
