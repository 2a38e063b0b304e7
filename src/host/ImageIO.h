#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "host/DecodeRules.h"
#include "host/ImageIOException.h"
#include "host/PhotoProperties.h"
#include "imaging/Image.h"
#include "imaging/ZkImageBuffer.h"

// A photo's XMP as a read keeps it for the copy: its packet, which the XMP
// toolkit reads together with the camera's tags, and the properties of a
// JPEG's extended packet or the large ones of a TIFF's packet, kept apart as
// text (descriptions, XmpRouting.h): far too large for the toolkit's tree,
// and holding nothing the copy sets itself nor any property of the packet.
struct PhotoXmp {
    std::string packet;
    std::string extended;
    // Where the extended part is yet to be taken apart (a JPEG's extended
    // packet, left until a copy needs it): takes it apart into the record.
    std::function<void(PhotoXmp&)> unread;
};

// Takes the record's extended part apart where that is yet to be done.
void TakeApart(PhotoXmp& record);

// Reads and writes the photos the system works on: JPEG and TIFF files with
// three colour channels of 8 or 16 bits. A read turns the pixels upright and
// keeps what a write needs to give the copy the photo's colour profile,
// rendering intent, properties and XMP metadata. One object serves one photo
// at a time and one thread.
//
// Buffers it makes are owning, three-channel, over (0, 0, width, height),
// with 8-bit samples or 16-bit samples on the 0..32768 scale.
class ImageIO {
public:
    ImageIO() = default;
    ImageIO(ImageIO const&) = delete;
    ImageIO& operator=(ImageIO const&) = delete;

    // Throws ImageIOException, or std::bad_alloc when memory is short:
    // PhotoRefusedException, with the figures, where the process has too
    // little room for the photo's pixels by its header, and for what
    // `besides` tells the caller will hold beside them once it is read (the
    // window's forms of it for its preview, or the render of its look), the
    // refusal naming the work `asked`.
    using Besides = std::function<std::size_t(PhotoDecoding const& decoding)>;
    void ReadImage(QString const& path, Besides const& besides = {},
                   WorkAsked asked = WorkAsked::kPhoto);

    // Writes buffer (the output buffer when buffer is empty) to target as
    // JPEG or TIFF by its suffix, with the kept values of the last read and
    // JPEG quality 0.6 x quality. source is not used. The target is replaced
    // only once the whole file is written; on any failure it stays as it was.
    // Throws ImageIOException, or std::bad_alloc when memory is short.
    void WriteImage(QString const& source, QString const& target,
                    std::shared_ptr<ZkImageBuffer> buffer, float quality);

    // The output buffer, made on first request with the input buffer's bounds,
    // sample size and channels (pixels not initialised); stays empty while
    // there is no input buffer.
    std::shared_ptr<ZkImageBuffer>& GetoutputZkImageBuffer();

    // Loads a layer picture of any kind a layer reads into a new 8-bit image,
    // gray or RGB, with alpha when the picture has it, turned upright. 0 on
    // success, -1 on failure (out is then not to be used). Thread-safe.
    static int ReadByteImage(std::shared_ptr<Image<unsigned char>>& out, QString const& path);

    // Fills record with the file's XMP packet (camera tags as the XMP
    // toolkit presents them, a JPEG's extended packet joined in) and
    // orientation with its tiff:Orientation (the camera's, else the main
    // packet's own), 1 when it has none. False when the file's metadata
    // cannot be read; the record is then left as it was. Thread-safe.
    static bool ReadMetadata(QString const& path, std::string& record, int& orientation);

    std::shared_ptr<ZkImageBuffer> const& InputBuffer() const { return inputBuffer; }
    // File name, without folder, of the last photo read.
    QString const& FileName() const { return fileName; }
    // tiff:Orientation of the last photo read; 1 once its pixels were turned upright.
    int Orientation() const { return orientation; }
    PhotoProperties const& SourceProperties() const { return sourceProperties; }
    // ICC profile of the last photo read (sRGB when it has none usable);
    // empty before a successful read.
    QByteArray const& ColorProfile() const { return colorProfile; }
    // ICC rendering intent of that profile.
    int RenderingIntent() const { return renderingIntent; }

private:
    // Where the file at path is too large for the memory left to read it
    // whole: throws PhotoRefusedException with the figure of the whole read
    // (the file, and the photo as ReadImage counts it), told by its header
    // in the file's first bytes; returns where that cannot be told.
    void RefuseByItsHeader(QString const& path, Besides const& besides, WorkAsked asked);
    // ReadMetadata of the file's bytes, as they were read from path.
    static bool ReadXmp(QString const& path, QByteArray const& file, PhotoXmp& record,
                        int& orientation);
    // The kept packet for a copy of the given pixels: the creator tool, the
    // orientation and the pixel size set, the source's storage tags left out.
    std::string StampedMetadata(ZkImageBuffer const& pixels) const;
    // Swaps the packet's horizontal and vertical density, after a quarter turn.
    static void SwapXmpResolution(std::string& record);

    std::shared_ptr<ZkImageBuffer> inputBuffer;
    std::shared_ptr<ZkImageBuffer> outputBuffer;
    QString fileName;
    int orientation = 1;
    PhotoXmp metadataRecord;
    PhotoProperties sourceProperties;
    QByteArray colorProfile;
    int renderingIntent = 0;
};
