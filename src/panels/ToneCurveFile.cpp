#include "panels/ToneCurveFile.h"

#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

#include "platform/RegularFile.h"

namespace {

QString const kFileSuffix = QStringLiteral(".f1c");

// A full curve needs about two kilobytes.
constexpr qint64 kMaxFileBytes = 64 * 1024;

}  // namespace

QString ToneCurveFileText(FlattenedToneCurve const& curve) {
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("tone_curve"));
    for (int index = 0; index < FlattenedToneCurve::kChannels; ++index) {
        writer.writeStartElement(QStringLiteral("channel"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(index));
        writer.writeCharacters(curve.GetCurveDataAsText(index));
        writer.writeEndElement();
    }
    // The root is closed but the document is not ended: no line feed follows.
    writer.writeEndElement();
    return text;
}

QString WithToneCurveSuffix(QString const& name) {
    return name.endsWith(kFileSuffix, Qt::CaseSensitive) ? name : name + kFileSuffix;
}

bool WriteToneCurveFile(QString const& path, QString const& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream stream(&file);
    stream << text;
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<FlattenedToneCurve> ParseToneCurveFile(QByteArray const& bytes) {
    FlattenedToneCurve curve;
    bool filled[FlattenedToneCurve::kChannels] = {};
    int count = 0;
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        if (reader.name() == u"characteristic_curve" || reader.name() == u"tone_curve") ++count;
        if (reader.name() != u"channel") continue;
        QStringView const index = reader.attributes().value(QStringLiteral("index"));
        for (int channel = 0; channel < FlattenedToneCurve::kChannels; ++channel) {
            if (index != QString::number(channel)) continue;
            reader.readNext();
            // A channel given twice, or one whose text does not read, would
            // leave a channel of no defined content: the file is refused.
            if (filled[channel] || !curve.SetCurveDataFromText(channel, reader.text().toString())) {
                return std::nullopt;
            }
            filled[channel] = true;
            ++count;
            break;
        }
    }
    bool const complete =
        std::all_of(std::begin(filled), std::end(filled), [](bool f) { return f; });
    if (reader.hasError() || count != 1 + FlattenedToneCurve::kChannels || !complete) {
        return std::nullopt;
    }
    return curve;
}

ToneCurveFileRead ReadToneCurveFile(QString const& path) {
    // The user may pick a named pipe or a device in the file dialog: only a
    // regular file is opened, so that the program never waits on one.
    platform::RegularFile const file(path);
    if (!file.IsOpen()) return {ToneCurveFileError::CannotOpen, {}};
    if (file.Size() > kMaxFileBytes) return {ToneCurveFileError::Malformed, {}};
    QByteArray bytes;
    if (!file.ReadAll(bytes)) return {ToneCurveFileError::CannotOpen, {}};
    std::optional<FlattenedToneCurve> const curve = ParseToneCurveFile(bytes);
    if (!curve) return {ToneCurveFileError::Malformed, {}};
    return {ToneCurveFileError::None, *curve};
}
