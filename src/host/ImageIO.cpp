#include "host/ImageIO.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "host/ColorProfile.h"
#include "host/DecodeRules.h"
#include "host/ExifBlock.h"
#include "host/JpegCodec.h"
#include "host/JpegXmp.h"
#include "host/RegularFile.h"
#include "host/TiffCodec.h"
#include "host/Translate.h"
#include "host/XmpRouting.h"

namespace {

enum class PhotoFormat { kJpeg, kTiff };

PhotoFormat FormatOfPath(QString const& path) {
    QString const suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return PhotoFormat::kJpeg;
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return PhotoFormat::kTiff;
    }
    throw ImageIOException(ImageIOException::kUnsupportedFormat, QString());
}

// The decoder follows the file's content, as the suffix may not tell the truth.
DecodedPhoto Decode(QByteArray const& file, BeforeDecoding const& before) {
    return file.startsWith("\xff\xd8") ? DecodeJpeg(file, before) : DecodeTiff(file, before);
}

int JpegQuality(float quality) {
    return std::clamp(static_cast<int>(std::lround(quality * 0.6f * 100.0f)), 0, 100);
}

// Written beside the target, flushed to disk and renamed over it only when
// complete, so a failure never leaves a photo half written. Unbuffered: a
// buffered QSaveFile drops the tail a full disk refuses and still commits.
template <class Write>
void ReplaceFile(QString const& path, Write write) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw ImageIOException(ImageIOException::kUnableToWrite, file.errorString());
    }
    try {
        write(file);
    } catch (ImageIOException const&) {
        // The device's own reason says more than the encoder's.
        if (file.error() != QFileDevice::NoError) {
            throw ImageIOException(ImageIOException::kUnableToWrite, file.errorString());
        }
        throw;
    }
    if (!file.commit()) {
        throw ImageIOException(ImageIOException::kUnableToWrite, file.errorString());
    }
}

void CheckWritable(std::shared_ptr<ZkImageBuffer> const& buffer) {
    if (!buffer || !buffer->data) {
        throw ImageIOException(ImageIOException::kUnableToWrite,
                               QStringLiteral("Unable to create data provider."));
    }
    if (buffer->channels != 3 || (buffer->channelBytes != 1 && buffer->channelBytes != 2)) {
        throw ImageIOException(ImageIOException::kUnableToWrite,
                               QStringLiteral("Unable to create imageref."));
    }
}

}  // namespace

void ImageIO::ReadImage(QString const& path, Besides const& besides, WorkAsked asked) {
    FormatOfPath(path);
    fileName = QFileInfo(path).fileName();
    // Nothing of the previous photo may reach this photo's copy, even when
    // this read fails half way.
    metadataRecord = PhotoXmp();
    sourceProperties = PhotoProperties();
    colorProfile.clear();
    orientation = 1;

    int turn = 1;
    QByteArray file;
    try {
        file = ReadRegularFile(path);
    } catch (std::bad_alloc const&) {
        RefuseByItsHeader(path, besides, asked);
        throw;
    }
    // Reserved until the pixels are mapped, turned too.
    MemoryLedger::Reservation decodingRoom;
    DecodedPhoto photo = Decode(file, [&](PhotoDecoding const& decoding) {
        // Read once the decoder took the header, before the pixels are
        // decoded, so that the room counts the copy they are turned into.
        ReadXmp(path, file, metadataRecord, turn);
        // What the caller holds beside the pixels follows them upright.
        PhotoDecoding upright = decoding;
        if (TurnsUpright(turn) && turn != 3) std::swap(upright.width, upright.height);
        decodingRoom = CheckRoomToDecode(decoding, TurnsUpright(turn), this,
                                         besides ? besides(upright) : 0, asked);
    });
    file.clear();
    QByteArray const profile = UsableRgbProfile(photo.properties.iccProfile);
    int const intent = RenderingIntentOf(profile);
    if (TurnsUpright(turn)) {
        photo.pixels = TurnedUpright(*photo.pixels, turn);
        if (turn != 3) {
            std::swap(photo.properties.resolution.x, photo.properties.resolution.y);
            SwapXmpResolution(metadataRecord.packet);
        }
        photo.properties.exif = TurnedExif(photo.properties.exif, turn);
        turn = 1;
    }
    decodingRoom.Release();
    inputBuffer = std::move(photo.pixels);
    sourceProperties = std::move(photo.properties);
    colorProfile = profile;
    renderingIntent = intent;
    orientation = turn;
}

void ImageIO::RefuseByItsHeader(QString const& path, Besides const& besides, WorkAsked asked) {
    // Where the header lies beyond these, or they do not fit either, the
    // photo is told short of memory without a figure.
    constexpr qint64 kHeaderBytesAtMost = qint64{1} << 20;
    struct HeaderRead {};
    try {
        qint64 size = 0;
        QByteArray const start = ReadRegularFileStart(path, kHeaderBytesAtMost, size);
        int turn = 1;
        PhotoXmp record;
        ReadXmp(path, start, record, turn);
        Decode(start, [&](PhotoDecoding const& decoding) {
            PhotoDecoding upright = decoding;
            if (TurnsUpright(turn) && turn != 3) std::swap(upright.width, upright.height);
            // The file whole takes the place of its first bytes.
            std::size_t const unread = static_cast<std::size_t>(size - start.size());
            CheckRoomToDecode(decoding, TurnsUpright(turn), this, besides ? besides(upright) : 0,
                              asked, unread);
            throw HeaderRead{};
        });
    } catch (PhotoRefusedException const&) {
        throw;
    } catch (...) {
    }
}

void ImageIO::WriteImage(QString const&, QString const& target,
                         std::shared_ptr<ZkImageBuffer> buffer, float quality) {
    if (!buffer) buffer = outputBuffer;
    PhotoFormat const format = FormatOfPath(target);
    if (colorProfile.isEmpty()) {
        throw ImageIOException(ImageIOException::kUnableToWrite,
                               QStringLiteral("Unable to get colorspace."));
    }
    CheckWritable(buffer);
    ZkImageBuffer const& pixels = *buffer;
    PhotoProperties properties = sourceProperties;
    properties.iccProfile = colorProfile;
    properties.exif =
        ExifForPixels(properties.exif, orientation, pixels.bounds.Width(), pixels.bounds.Height());
    TakeApart(metadataRecord);
    std::string const metadata = StampedMetadata(pixels);
    ReplaceFile(target, [&](QIODevice& file) {
        if (format == PhotoFormat::kTiff) {
            EncodeTiff(file, pixels, properties, XmpPacketWith(metadata, metadataRecord.extended),
                       orientation);
            return;
        }
        JpegXmpMarkers const xmp(metadata, metadataRecord.extended);
        EncodeJpeg(file, pixels, properties, xmp.Bodies(), JpegQuality(quality));
    });
}

std::shared_ptr<ZkImageBuffer>& ImageIO::GetoutputZkImageBuffer() {
    if (!outputBuffer && inputBuffer) {
        outputBuffer = std::make_shared<ZkImageBuffer>(
            inputBuffer->bounds, inputBuffer->channelBytes, inputBuffer->channels);
    }
    return outputBuffer;
}
