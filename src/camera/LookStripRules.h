#pragma once

#include <QList>
#include <QStringList>
#include <cstdint>

class PseudoRandomSequence;

// The rules of the look strips apart from their widgets: in which order a
// category's settings stand, and how a random row is drawn.
namespace LookStrips {

// Child indices of a category in strip order: the children named in fixed
// take the positions of their names; every other child follows in tree
// order. When two children share a fixed name the later one takes the
// position and the earlier one follows with the others, so every child keeps
// a row and the list is as long as the category.
QList<int> StripOrder(QStringList const& childNames, QStringList const& fixed);

// A row from 0 to rows - 1, drawn again while it equals avoid, at most six
// draws in all (the last stands); -1, drawing nothing, when there are no rows.
std::int32_t DrawRow(PseudoRandomSequence& random, int rows, int avoid);

}  // namespace LookStrips
