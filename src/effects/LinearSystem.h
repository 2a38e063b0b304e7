#pragma once

#include <vector>

// Solves the n x n system a x = b (a row-major) in place by Gaussian
// elimination with partial pivoting in single precision; the solution is left
// in b. Returns false, leaving a and b partly reduced, when a column's largest
// remaining magnitude is below 1e-10.
bool SolveLinearSystem(std::vector<float>& a, std::vector<float>& b, int n);
