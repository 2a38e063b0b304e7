/*
 * Turns a parameter set into an XML setting document, either as text or as the bytes of a file.
 * Both forms go through Document, which puts the declaration into a string and lets WriteSettings
 * append the root element, first the names per locale and then the parameters. The file form
 * differs in its encoding declaration and in dropping the session keys. The product folder name
 * comes from the registered identity and the live filter's name from pGenFilter, so the text and
 * file operations depend on that global state.
 */
#include "settings/XMLSettingWriter.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <QVariantMap>
#include <QXmlStreamWriter>

#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/ProductIdentity.h"
#include "settings/SettingValueText.h"

namespace {

// Entries that come out of the locale maps, never as parameters.
bool IsSettingNameKey(int key) {
    // SEna and SEca are not written at all: XMLSettingReader::FindLocalizedNames derives them
    // again from the locale maps.
    switch (key) {
        case "SEca"_key:
        case "SElc"_key:
        case "SEld"_key:
        case "SEls"_key:
        case "SEna"_key:
            return true;
        default:
            return false;
    }
}

bool IsSessionKey(int key) {
    return key == "SEmo"_key || key == "SEus"_key;
}

// Empty without a registered identity. XMLSettingReader::ValidateSettings compares the "set"
// attribute with the same lookup, so both sides must keep using one source.
QString ProductFolderName() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetProductFolderName() : QString();
}

QString LiveFilterName() {
    return pGenFilter ? pGenFilter->filter->GetInternalFilterName() : QString();
}

// The names decide which locales appear: a category or description whose locale has no name is
// dropped, and a name without them gets empty attributes. With no names the element stays empty,
// and reading the document back answers false.
void WriteLanguages(QXmlStreamWriter& writer, FilterParametersMap const& map) {
    QVariantMap const names = map.map.value("SEls"_key).toMap();
    QVariantMap const categories = map.map.value("SElc"_key).toMap();
    QVariantMap const descriptions = map.map.value("SEld"_key).toMap();
    writer.writeStartElement(QStringLiteral("languages"));
    // QVariantMap keeps its locales in code-unit order.
    for (auto name = names.cbegin(); name != names.cend(); ++name) {
        writer.writeEmptyElement(QStringLiteral("lang"));
        writer.writeAttribute(QStringLiteral("locale"), name.key());
        writer.writeAttribute(QStringLiteral("name"), name->toString());
        writer.writeAttribute(QStringLiteral("category"), categories.value(name.key()).toString());
        writer.writeAttribute(QStringLiteral("desc"), descriptions.value(name.key()).toString());
    }
    writer.writeEndElement();
}

QString Document(FilterParametersMap const& map, QString const& filterName, bool fileForm) {
    // Written by hand: Qt's writer declares UTF-8 or no encoding at all. Its
    // automatic formatting starts the root element on a new line.
    QString text = fileForm ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
                            : QStringLiteral("<?xml version=\"1.0\"?>");
    // The writer appends to the string, so the declaration has to be in it already.
    QXmlStreamWriter writer(&text);
    XMLSettingWriter().WriteSettings(writer, map, filterName, fileForm);
    return text;
}

}  // namespace

bool XMLSettingWriter::WriteSettings(QXmlStreamWriter& writer, FilterParametersMap const& map,
                                     QString const& filterName, bool leaveOutSessionKeys) {
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("setting"));
    writer.writeAttribute(QStringLiteral("set"), ProductFolderName());
    writer.writeAttribute(QStringLiteral("filter"), filterName);
    // The reader refuses a document whose version is not numerically 1.
    writer.writeAttribute(QStringLiteral("zkxml_version"), QStringLiteral("1"));
    WriteLanguages(writer, map);
    writer.writeStartElement(QStringLiteral("parameters"));
    for (auto entry = map.map.cbegin(); entry != map.map.cend(); ++entry) {
        int const key = entry.key();
        if (registry.excludedKeys.contains(key) || IsSettingNameKey(key)) continue;
        if (leaveOutSessionKeys && IsSessionKey(key)) continue;
        QString const description = registry.GetDescriptionForKey(key);
        if (!description.isEmpty()) writer.writeComment(description);
        writer.writeStartElement(QStringLiteral("param"));
        writer.writeAttribute(QStringLiteral("keyid"), QString::number(key));
        // An empty value makes an element without content.
        QString const value = SettingValueText(*entry);
        // The reader takes the value from the token right after the start tag, so nothing may come
        // between them. For an empty value it meets the end tag instead and gives a key with a
        // range its default.
        if (!value.isEmpty()) writer.writeCharacters(value);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return true;
}

bool XMLSettingWriter::WriteSettingsToXMLString(QString& text, FilterParametersMap const& map) {
    text += Document(map, LiveFilterName(), false);
    return true;
}

bool XMLSettingWriter::WriteSettingsToFile(QString const& path, FilterParametersMap const& map) {
    // Leaves before the file is opened, as there is no filter name to write.
    if (!pGenFilter) return false;
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk cuts short is dropped
    // silently, and the short file would then be committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    QByteArray const bytes = SettingFileBytes(map, LiveFilterName());
    // A failed write returns -1 and so counts as short too.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Only here does the new content take the place of the file at the path; a failure is passed
    // on.
    return file.commit();
}

QByteArray XMLSettingWriter::SettingFileBytes(FilterParametersMap const& map,
                                              QString const& filterName) {
    // The declaration says only "UTF-16", so the mark (bytes FF FE) is what tells a reader the
    // byte order.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(Document(map, filterName, true));
}
