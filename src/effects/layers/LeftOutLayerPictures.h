#pragma once

#include <QList>
#include <QString>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureCache.h"

class QWidget;

// A batch renders photos that may never have been shown, and a layer whose
// picture cannot be drawn is left out of them without a sign. Before it
// renders, the user is told of every such layer: which photo, which layer
// file and why, in one box for the whole batch.

// The text of that box for the queued photos of ids (in that order, each
// with its own look); empty when every visible layer of every photo can be
// drawn. A picture whose name leads to a file is read and decoded off the
// window's thread, which opens no picture and meanwhile paints but takes no
// input: one too large or damaged past its header is named too.
QString LeftOutLayerPicturesText(QList<int> const& ids);

// The damaged or missing pictures the box named, which the user went on
// without by closing it: while this lives (the batch's renders, which would otherwise
// end for each), a render leaves each of them out as its file was when the
// box's check decoded it. A file written since is read anew.
class GoingOnWithout {
public:
    GoingOnWithout() = default;
    explicit GoingOnWithout(std::vector<std::pair<QString, LayerPictureCache::Stamp>> pictures);
    ~GoingOnWithout();
    GoingOnWithout(GoingOnWithout&& other) noexcept : pictures(std::exchange(other.pictures, {})) {}
    GoingOnWithout& operator=(GoingOnWithout&&) = delete;
    GoingOnWithout(GoingOnWithout const&) = delete;
    GoingOnWithout& operator=(GoingOnWithout const&) = delete;

    // Whether a render is to leave out the damaged picture at path, its file
    // as it was at stamp, without a word.
    static bool LeftOut(QString const& path, LayerPictureCache::Stamp const& stamp);

private:
    std::vector<std::pair<QString, LayerPictureCache::Stamp>> pictures;
};

// Shows the box over parent, modally, when the text is not empty, in turn
// with the other boxes that tell; returns once it has been closed, with the
// damaged pictures it named, for the batch to go on without.
[[nodiscard]] GoingOnWithout TellLeftOutLayerPictures(QWidget* parent, QList<int> const& ids);
