/*
 * Writes the category and setting names of the factory tree to an XML list, built as text in
 * memory and encoded when complete.
 */
#include <QFile>
#include <QStringEncoder>
#include <QXmlStreamWriter>

#include "settings/SettingsTreeWidget.h"

void SettingsTreeWidget::ExportSettingsToXML() {
    if (this != theFactoryTree) return;
    QFile file(QStringLiteral("FactorySettingsList.xml"));
    // The relative name puts the file in the current working directory; if it cannot be opened,
    // the export ends silently.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    // Qt's writer declares UTF-8 on a device: the UTF-16 text is encoded here.
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("list"));
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem const* const top = topLevelItem(i);
        // Empty categories are left out, yet i still counts them: if the second of three is empty,
        // the images are thumbnail0 and thumbnail2.
        if (top->childCount() == 0) continue;
        writer.writeStartElement(QStringLiteral("category"));
        writer.writeAttribute(QStringLiteral("name"), top->text(0));
        writer.writeAttribute(QStringLiteral("thumbnailImage"),
                              QStringLiteral("../images/icons/thumbnail%1.png").arg(i));
        for (int j = 0; j < top->childCount(); ++j) {
            writer.writeEmptyElement(QStringLiteral("setting"));
            writer.writeAttribute(QStringLiteral("name"), top->child(j)->text(0));
        }
        writer.writeEndElement();
    }
    // Closes the list element, which is still open here.
    writer.writeEndDocument();
    // The declaration names no byte order, so the mark tells a reader that it is little-endian.
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    file.write(encoder.encode(text));
}
