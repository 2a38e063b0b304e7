#pragma once

#include <cstdint>

// Remainders that are never negative, for wrapping coordinates and phases.
int Positive_iMod(int a, int m);
// Never reaches m: the result is capped at m - 0.000001.
double Positive_Mod(double a, double m);
// A sum that rounds up to m comes out as 0.
float Positive_fMod(float a, float m);

// The nearest whole number; halves round up, towards positive infinity.
int RoundHalfUp(double v);
// v rounded up and converted to int, never above limit; 0 for v not above 0.
int CeilingAtMost(double v, int limit);

bool IsPowerOf2(int n);
int Log2Floor(int n);
int Log2Ceil(int n);
int NearestPowerOf2Lower(int n);
// n must not exceed 2^30.
int NearestPowerOf2Higher(int n);
// Exact integer floor of the square root; 32768 for n above 2^30 - 1.
int Sqrt_Int32(std::int32_t n);

// Roots of a*x^2 + b*x + c = 0: returns the number of roots (x1 first), or -1
// when neither a nor b is usable.
int SolveQuadratic(double a, double b, double c, double& x1, double& x2);
// The tile size that divides length into a whole number (at least minCount)
// of tiles, nearest to the wanted tile size.
double FitInTile(double length, double tile, int minCount);

// Self-checks kept as entry points for their callers; they have no effect.
void TestEquationSystem();
void TestModFunctions();
