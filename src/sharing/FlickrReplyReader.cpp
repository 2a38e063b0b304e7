/*
 * Walks the reply once with a streaming XML reader. The root element decides: with stat "ok" later
 * start elements go to readData, otherwise readErrorElement takes the code and message. parse
 * resets the shared state first, so one reader serves reply after reply, and the results stay in
 * response and error until the next call.
 */
#include "sharing/FlickrReplyReader.h"

void FlickrReplyReader::parse(QByteArray const& data, QString const& rootName,
                              QtfRequest const& request) {
    response.clear();
    error = {QtfError::NoError, QStringLiteral("No Errors")};
    sawError = false;
    xml.clear();
    xml.addData(data);
    bool rootSeen = false;
    bool ok = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (rootSeen) {
            if (ok) readData(request);
            continue;
        }
        rootSeen = true;
        if (xml.name() != rootName) {
            // The raised error makes atEnd true, which ends the loop; the check after the loop
            // turns it into BadReply.
            xml.raiseError(tr("The file is not an RSP file."));
        } else if (xml.attributes().value(QStringLiteral("stat")) == u"ok") {
            ok = true;
        } else {
            readErrorElement();
            // A failure must never read as success, also when the service
            // names no code (or code 0).
            if (error.code == QtfError::NoError) {
                error.code = QtfError::UnexplainedFailure;
                if (!sawError || error.message.isEmpty()) {
                    error.message = tr("The service reported a failure without an error message.");
                }
            }
        }
    }
    // Comes last so that broken XML overrides an "ok" root; response may then still hold elements
    // read before the break.
    if (xml.hasError()) {
        error = {QtfError::BadReply, xml.errorString()};
    }
}

void FlickrReplyReader::readData(QtfRequest const& request) {
    QString const name = xml.name().toString();
    auto const wanted = request.constFind(name);
    if (wanted == request.constEnd()) return;
    QtfTag tag;
    QXmlStreamAttributes const attributes = xml.attributes();
    for (QString const& attribute : wanted->split(QLatin1Char(','))) {
        tag.attrs.insert(attribute, attributes.value(attribute).toString());
    }
    // Exactly one more token: an element that follows the start tag directly
    // is consumed here and not offered itself.
    xml.readNext();
    // An empty element yields its end tag here, and value stays empty.
    if (xml.isCharacters()) tag.value = xml.text().toString();
    response.insert(name, tag);
}

void FlickrReplyReader::readErrorElement() {
    while (!xml.atEnd()) {
        xml.readNext();
        // The handlers below consume their element's own end tag, so an end tag met here is the
        // root's.
        if (xml.isEndElement()) break;
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"err") {
            readError();
        } else {
            readUnknownElement();
        }
    }
}

void FlickrReplyReader::readError() {
    sawError = true;
    QXmlStreamAttributes const attributes = xml.attributes();
    // A missing or non-numeric code becomes 0, which parse replaces with UnexplainedFailure.
    error.code = attributes.value(QStringLiteral("code")).toInt();
    error.message = attributes.value(QStringLiteral("msg")).toString();
    // Moves past the end tag of err; left unread, it would stop the loop in readErrorElement as if
    // it were the root's.
    xml.readElementText(QXmlStreamReader::SkipChildElements);
}

// Counts the depth instead of recursing, so no reply nests deep enough to
// exhaust the stack.
void FlickrReplyReader::readUnknownElement() {
    // The element whose start tag was just read is the first level.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) --depth;
        if (xml.isStartElement()) ++depth;
    }
}
