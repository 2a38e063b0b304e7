#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "effects/layers/LayerPicture.h"
#include "effects/layers/LayerPictureDecoder.h"

// The one place layer pictures are kept from one render to the next. A
// picture is decoded at the size it is drawn: where a render draws it
// smaller than its own size it is scaled onto its destination as its rows
// come (a JPEG first reduced by its decoder), so its whole size is never
// held; else it is kept at its own size and scaled over each row group. Every
// layer that draws the same file at the same size shares one copy. What no
// render holds any more stays while the cache's pictures together take at
// most BytesAtMost(); the least lately used goes first.
class LayerPictureCache {
public:
    // Every factory texture at its own size several times over, and a few
    // pictures at a preview's size, so that a look moved in the preview or
    // rendered photo after photo decodes its pictures once; a double exposure
    // of large photos at full size does not stay.
    static constexpr std::size_t kBytesAtMost = std::size_t{128} << 20;

    // Told, as each row of a picture is decoded, the pixels of the picture
    // (by its header) that the row stands for.
    using RowsDecoded = std::function<void(double pixels)>;

    static LayerPictureCache& Shared();

    // The picture at path (a file LayerPicturePath answered) as a layer
    // stretched over area draws it, turning where it may; over an empty area,
    // at its own size. Null when it is no picture that can be read.
    std::shared_ptr<LayerPicture const> Get(QString const& path, IntRect const& area, bool mayTurn,
                                            RowsDecoded const& rowsDecoded = {});
    // What the picture's header says, read once while the file is unchanged;
    // none when it is no picture by its header.
    std::optional<LayerPictureShape> Shape(QString const& path);
    // The pixels Get would decode for the picture, by its header: none when
    // it is held already or is no picture.
    double PixelsToDecode(QString const& path, IntRect const& area, bool mayTurn);

    // The destination a picture of this shape drawn stretched over area is
    // held for: empty for its own size (a picture drawn larger than it is
    // costs less held at its own size).
    static IntRect HeldFor(LayerPictureShape const& shape, IntRect const& area, bool mayTurn);
    // Holds the picture at path, as its file is now, for no picture: it was
    // found damaged past its header.
    void Damaged(QString const& path);

    // What the kept pictures may take together: kBytesAtMost, unless a test
    // or a benchmark sets another bound.
    std::size_t BytesAtMost() const { return bytesAtMost.load(); }
    void SetBytesAtMost(std::size_t bytes) { bytesAtMost = bytes; }

    // The pictures decoded since the start, for tests and benchmarks.
    int Decodes() const { return decodes.load(); }
    // The bytes the kept pictures take.
    std::size_t Bytes() const;
    // Drops every kept picture.
    void Clear();

    // A file as it is now, by its size and when it was last written
    // (nanoseconds); size -1 for no regular file. Read without the local
    // time, which render threads would otherwise all ask for at once.
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(Stamp const&) const = default;
    };
    static Stamp StampOf(QString const& path);

private:
    struct Entry {
        QString path;
        Stamp stamp;
        IntRect destination;
        std::shared_ptr<LayerPicture const> picture;
        unsigned long long used = 0;
    };
    struct KnownShape {
        QString path;
        Stamp stamp;
        std::optional<LayerPictureShape> shape;
    };

    std::optional<LayerPictureShape> ShapeAt(QString const& path, Stamp const& stamp);
    std::shared_ptr<LayerPicture const> Decode(QString const& path, LayerPictureShape const& shape,
                                               IntRect const& destination,
                                               RowsDecoded const& rowsDecoded);
    void Keep(Entry entry);

    mutable std::mutex lock;
    std::vector<Entry> entries;
    std::vector<KnownShape> shapes;
    unsigned long long clock = 0;
    std::atomic<int> decodes{0};
    std::atomic<std::size_t> bytesAtMost{kBytesAtMost};
};
