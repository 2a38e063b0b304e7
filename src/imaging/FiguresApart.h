#pragma once

#include <QString>
#include <utility>

// Two figures for the user, such as a need and a limit, each as texts(more)
// gives it with `more` decimals beyond those it is shown with, and with as
// many more as it takes to tell them apart, up to mostMore: two figures that
// differ are never told as the same.
template <class Texts>
std::pair<QString, QString> FiguresApart(bool differ, int mostMore, Texts const& texts) {
    std::pair<QString, QString> told = texts(0);
    for (int more = 1; differ && told.first == told.second && more <= mostMore; ++more) {
        told = texts(more);
    }
    return told;
}
