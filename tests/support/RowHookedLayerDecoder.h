#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "effects/layers/LayerPictureDecoder.h"

namespace velmo::test {

// While it lives, layer pictures are read by the decoder installed before
// it, `hook` hearing of each row, before it is handed on, which file it
// comes from and its number (from 1): a test changes a file at a chosen row
// of its decoding rather than at a chosen time.
class RowHookedLayerDecoder {
public:
    using Hook = std::function<void(QString const& path, int row)>;

    explicit RowHookedLayerDecoder(Hook hook) {
        Installed() = {&InstalledLayerPictureDecoder(), std::move(hook)};
        SetLayerPictureDecoder(&Hooked());
    }
    ~RowHookedLayerDecoder() {
        SetLayerPictureDecoder(Installed().previous);
        Installed() = {};
    }
    RowHookedLayerDecoder(RowHookedLayerDecoder const&) = delete;
    RowHookedLayerDecoder& operator=(RowHookedLayerDecoder const&) = delete;

private:
    struct State {
        LayerPictureDecoder const* previous = nullptr;
        Hook hook;
    };
    static State& Installed() {
        static State state;
        return state;
    }
    static LayerPictureDecoder const& Hooked() {
        static LayerPictureDecoder const decoder{
            [](QString const& path) { return Installed().previous->header(path); },
            [](QString const& path, int w, int h, LayerPictureRows const& rows) {
                int row = 0;
                LayerPictureRows heard = rows;
                heard.row = [&](unsigned char const* samples) {
                    Installed().hook(path, ++row);
                    rows.row(samples);
                };
                return Installed().previous->decode(path, w, h, heard);
            },
            Installed().previous->limits};
        return decoder;
    }
};

}  // namespace velmo::test
