/*
 * Gives the upload tests their surroundings: a scripted photo service on a loopback responder, and
 * a fixture that points the settings, secret store, prompts and temporary folder at the test's
 * own. A request reaches ScriptedFlickr::Answer, which logs it and picks a reply; uploads are
 * first taken apart by MultipartFields. A test makes photos, queues them for their ids, then asks
 * for a ready dialog, which starts with an empty log and photo ids from p1. TearDown withdraws the
 * pointers SetUp installed, because they refer to members that die with the fixture.
 */
#include "FlickrFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace flickr_test {

// Cuts the body at its delimiters, so a photo's bytes pass through untouched. The map is empty
// when the header names no boundary, and a repeated field name keeps its last value.
QMap<QString, QByteArray> MultipartFields(LoopbackResponder::Request const& request) {
    QMap<QString, QByteArray> fields;
    QByteArray const type = request.headers.value("content-type");
    qsizetype const at = type.indexOf("boundary=");
    if (at < 0) return fields;
    // Whatever follows "boundary=" (9 characters) is taken as it stands, so the boundary has to be
    // the header's last parameter. "boundary=XY" gives the delimiter "--XY".
    QByteArray const delimiter = "--" + type.mid(at + 9);
    static QRegularExpression const nameOf(
        QStringLiteral("name=\"([^\"]*)\"(; filename=\"([^\"]*)\")?"));
    qsizetype from = request.body.indexOf(delimiter);
    while (from >= 0) {
        qsizetype const start = from + delimiter.size();
        // The line break before a delimiter belongs to the delimiter, not to the part. After the
        // closing delimiter no other is found, which ends the loop.
        qsizetype const next = request.body.indexOf("\r\n" + delimiter, start);
        if (next < 0) break;
        QByteArray const part = request.body.mid(start + 2, next - start - 2);
        qsizetype const headerEnd = part.indexOf("\r\n\r\n");
        auto const match = nameOf.match(QString::fromLatin1(part.left(headerEnd)));
        if (headerEnd >= 0 && match.hasMatch()) {
            fields.insert(match.captured(1), part.mid(headerEnd + 4));
            if (match.hasCaptured(3))
                fields.insert(QStringLiteral("filename"), match.captured(3).toUtf8());
        }
        // Steps over the line break, so that from stands on a delimiter again.
        from = next + 2;
    }
    return fields;
}

ScriptedFlickr::ScriptedFlickr() {
    QByteArray const auth =
        "<auth>\n<token>TOKEN1</token>\n<perms>write</perms>\n"
        "<user nsid=\"1@N1\" username=\"ana\" fullname=\"Ana B\" />\n</auth>";
    replies.insert("flickr.auth.getFrob", Ok("<frob>F1</frob>"));
    replies.insert("flickr.auth.getToken", Ok(auth));
    replies.insert("flickr.auth.checkToken", Ok(auth));
    // The dialog's list gets two sets, of which the tests pick "Trip", s2. A set made during a run
    // gets the id set9 from the reply further down.
    replies.insert("flickr.photosets.getList",
                   Ok("<photosets>\n<photoset id=\"s1\" photos=\"3\">\n<title>Summer</title>\n"
                      "</photoset>\n<photoset id=\"s2\">\n<title>Trip</title>\n</photoset>\n"
                      "</photosets>"));
    replies.insert(
        "flickr.groups.pools.getGroups",
        Ok("<groups>\n<group nsid=\"" + kGroupId.toLatin1() + "\" name=\"Velmo\" />\n</groups>"));
    replies.insert("flickr.photosets.create", Ok("<photoset id=\"set9\" url=\"u\" />"));
    // The handler keeps this object's address, so the object must not move while the responder can
    // still call it.
    responder.SetHandler(
        [this](LoopbackResponder::Request const& request) { return Answer(request); });
}

LoopbackResponder::Reply ScriptedFlickr::Answer(LoopbackResponder::Request const& request) {
    if (request.path.startsWith(QStringLiteral("/services/upload/"))) {
        QMap<QString, QByteArray> const fields = MultipartFields(request);
        QString const file = QString::fromUtf8(fields.value(QStringLiteral("filename")));
        calls << QStringLiteral("upload %1 tags=%2").arg(file, fields.value("tags"));
        // Kept before the reply is chosen, so refused uploads count here too.
        uploadedBytes << fields.value(QStringLiteral("photo"));
        int const status = statuses.value(QStringLiteral("upload"), 200);
        if (uploadReplies.contains(file)) return {status, uploadReplies.value(file)};
        // Only this reply uses up an id. With a scripted refusal between two accepted photos,
        // those two get p1 and p2.
        return {status, Ok("<photoid>p" + QByteArray::number(++photos) + "</photoid>")};
    }
    QUrlQuery const query =
        request.method == "POST" ? QUrlQuery(QString::fromLatin1(request.body)) : request.query;
    QString const method = query.queryItemValue(QStringLiteral("method"), QUrl::FullyDecoded);
    QString call = method;
    for (auto const& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // The method already opens the entry; leaving out the key, token and signature keeps the
        // expected lines down to the call's own arguments.
        static QStringList const own{"method", "api_key", "auth_token", "api_sig"};
        if (!own.contains(name)) call += QStringLiteral(" %1=%2").arg(name, value);
    }
    calls << call;
    // Runs before the status and reply are looked up, so the callback can still change the answer
    // to this very call. Uploads have returned above and do not reach it.
    if (onCall) onCall(call);
    int const status = statuses.value(method, 200);
    // A reference, because takeFirst must shorten the stored list; once that is empty, the method
    // falls back to its standing reply.
    QList<QByteArray>& next = nextReplies[method];
    if (!next.isEmpty()) return {status, next.takeFirst()};
    return {status, replies.value(method, Ok())};
}

void FlickrTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    // Noted apart from the value, since qgetenv gives an empty array both for an empty variable
    // and for a missing one.
    hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    savedTemp = qgetenv("TMPDIR");
    QString const temp = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    SetProductIdentity(&identity);
    GeneralFilter::RegisterFilterKind(
        kInvertKind, [] { return std::make_shared<framework_test::LayeredInvertFilter>(); });
    live = CreateGeneralFilter(&host, kInvertKind);
    ASSERT_NE(live, nullptr);
    QSettings settings;
    // Done before beginGroup, after which keys are taken relative to the group.
    settings.remove(FLICKR_GROUP);
    settings.beginGroup(FLICKR_GROUP);
    settings.setValue(FLICKR_API_KEY_STR, QStringLiteral("0123456789abcdef0123456789abcdef"));
    settings.setValue(FLICKR_SHARED_SECRET_STR, QStringLiteral("fedcba9876543210"));
    settings.setValue(FLICKR_GROUP_ID_STR, kGroupId);
    LoopbackResponder const& r = service.responder;
    // The four addresses lead to the responder; the "/services/upload/" path is what Answer tells
    // uploads by.
    settings.setValue(FLICKR_REST_ADDRESS_STR, r.Address("/services/rest/").toString());
    settings.setValue(FLICKR_AUTHORIZATION_ADDRESS_STR, r.Address("/services/auth/").toString());
    settings.setValue(FLICKR_UPLOAD_ADDRESS_STR, r.Address("/services/upload/").toString());
    settings.setValue(FLICKR_REPLACE_ADDRESS_STR, r.Address("/services/replace/").toString());
    SetUploadPrompts(&prompts);
    SetSecretStore(&secrets);
}

void FlickrTest::TearDown() {
    SetUploadPrompts(nullptr);
    SetSecretStore(nullptr);
    QSettings().remove(FLICKR_GROUP);
    // The filter was created over the host, so it goes before the host's pyramid does.
    DeleteGeneralFilter(live);
    host.DestroyImagePyramid();
    SetProductIdentity(nullptr);
    if (hadTemp) {
        qputenv("TMPDIR", savedTemp);
    } else {
        qunsetenv("TMPDIR");
    }
}

QStringList FlickrTest::Photos(int n, QString const& in) {
    QString const where = in.isEmpty() ? folder.path() : in;
    QDir().mkpath(where);
    QStringList paths;
    for (int i = 0; i < n; ++i) {
        QImage photo(64, 48, QImage::Format_RGB32);
        // The hue varies with the index and the length of the folder's path, so equal names in
        // different folders can differ in content. A subfolder "/other" adds 6 characters and
        // turns the hue by 6 * 13 = 78 degrees.
        photo.fill(QColor::fromHsv((i * 97 + where.size() * 13) % 360, 200, 200));
        paths << where + QStringLiteral("/photo%1.jpg").arg(i);
        EXPECT_TRUE(photo.save(paths.last(), "JPG", 90));
    }
    return paths;
}

// Takes the ids from the host's signal while addFiles runs. The slot writes to a local variable,
// so the connection must be cut before returning.
QList<int> FlickrTest::Queue(QStringList const& paths) {
    QList<int> ids;
    auto const connection = QObject::connect(&host, &StandaloneHostAdapter::FilesAdded,
                                             [&ids](QList<int> added) { ids = added; });
    host.addFiles(paths);
    QObject::disconnect(connection);
    return ids;
}

std::unique_ptr<ToFlickrDialog> FlickrTest::ReadyDialog(QList<int> const& ids) {
    StoreToken();
    auto dialog = std::make_unique<ToFlickrDialog>(nullptr, ids);
    auto* const pool = Child<QCheckBox>(*dialog, "groupPool");
    auto* const join = Child<QLabel>(*dialog, "joinGroup");
    auto* const sets = Child<QComboBox>(*dialog, "photoset");
    // The dialog has not been shown, so isVisible would be false for its children; isHidden tells
    // whether a widget was hidden on purpose.
    EXPECT_TRUE(WaitUntil(
        [&] { return (!pool->isHidden() || !join->isHidden()) && sets->count() > 0; }, kPatience));
    EXPECT_TRUE(Child<QPushButton>(*dialog, "upload")->isEnabled());
    // Drops the calls made while the dialog got ready, so a test's log begins with its first
    // upload and that photo becomes p1.
    service.calls.clear();
    service.photos = 0;
    return dialog;
}

}  // namespace flickr_test
