/*
 * Shuffles two parallel tables with one seeded sequence; swapping both at the same j keeps
 * folded[i] equal to permutation[i] % fold throughout.
 */
#include "effects/FieldLattice.h"

#include <utility>

#include "imaging/PseudoRandomSequence.h"

void ShuffleLattice(int seed, int* permutation, int* folded, int size, int fold) {
    for (int i = 0; i < size; ++i) {
        permutation[i] = i;
        folded[i] = i % fold;
    }
    PseudoRandomSequence random(seed);
    for (int i = 0; i < size; ++i) {
        int const j = random.Random(size);
        std::swap(permutation[i], permutation[j]);
        std::swap(folded[i], folded[j]);
    }
}
