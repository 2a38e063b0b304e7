/*
 * Sends signed calls and photo uploads to the service and reports their outcome through
 * requestFinished. QtFlickr forwards to QtFlickrPrivate, which checks the configuration, signs the
 * parameters, starts the network call and files it in requests under its reply. replyFinished
 * later looks the entry up, parses the body and emits the result with the id the caller was given.
 * A call that cannot start is reported by fail through the same signal, so callers handle one way
 * out.
 */
#include "sharing/QtFlickr.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include "platform/ReplySignals.h"
#include "platform/ServiceAddress.h"
#include "platform/ServiceReply.h"
#include "sharing/FlickrMultipart.h"
#include "sharing/QtFlickrPrivate.h"

namespace {

// Every character but the unreserved ones is percent-encoded, so a "+" in a
// value does not become a blank in a form body.
QByteArray QueryItem(QString const& name, QString const& value) {
    return QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
}

}  // namespace

QtFlickr::QtFlickr(QString const& apiKey, QString const& apiSecret, QObject* parent)
    : QObject(parent), d(new QtFlickrPrivate(this, apiKey, apiSecret)) {
    // Lets queued connections carry these types as arguments of requestFinished.
    qRegisterMetaType<QtfResponse>();
    qRegisterMetaType<QtfError>();
}

QtFlickr::~QtFlickr() {
    // Also drops failure reports still waiting in fail, since their timers are bound to d.
    delete d;
}

int QtFlickr::get(QtfMethod const& method, QtfRequest const& request, void* userData) {
    return d->request(method, request, true, userData);
}

int QtFlickr::post(QtfMethod const& method, QtfRequest const& request, void* userData) {
    return d->request(method, request, false, userData);
}

int QtFlickr::upload(QtfPhoto const& photo, QtfRequest const& request, void* userData) {
    return d->upload(photo, request, userData);
}

QUrl QtFlickr::authorizationUrl(QString const& frob, QString const& perms) {
    return d->authorizationUrl(frob, perms);
}

void QtFlickr::setToken(QString const& token) {
    // Holds for calls started from now on; an empty token leaves auth_token out of them.
    d->token = token;
}

void QtFlickr::setStallLimit(std::chrono::seconds limit) {
    d->stallLimit = limit;
}

QString QtFlickr::configurationProblem() const {
    // Looks at the REST address only; upload and authorizationUrl check their own address when
    // called.
    return d->configurationProblem(d->endpoints.rest);
}

QtFlickrPrivate::QtFlickrPrivate(QtFlickr* owner, QString apiKey, QString apiSecret)
    : apiKey(std::move(apiKey)),
      apiSecret(std::move(apiSecret)),
      stallLimit(kServiceStallLimit),
      endpoints(FlickrEndpoints::FromSettings()),
      manager(new QNetworkAccessManager(this)),
      owner(owner) {
    // A redirection would carry the signed call and its token to an address
    // nobody checked: it ends the call instead.
    FollowNoRedirections(*manager);
    connect(manager, &QNetworkAccessManager::finished, this, &QtFlickrPrivate::replyFinished);
}

// Returns the first problem in words, credentials before address; an empty text means the call may
// go out.
QString QtFlickrPrivate::configurationProblem(QUrl const& address) const {
    if (apiKey.isEmpty() || apiSecret.isEmpty()) {
        return QtFlickr::tr(
            "Flickr is not configured: the settings hold no API key or shared secret.");
    }
    if (!IsAllowedServiceAddress(address)) {
        return QtFlickr::tr("The Flickr address \"%1\" is not a secure (HTTPS) address.")
            .arg(address.toString());
    }
    return QString();
}

QString QtFlickrPrivate::md5(QString const& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

int QtFlickrPrivate::fail(QtfError const& error, void* userData) {
    int const id = ++requestCounter;
    // The report waits for the event loop so that the caller receives the id before the signal
    // that carries it.
    QTimer::singleShot(0, this, [this, id, error, userData] {
        emit owner->requestFinished(id, QtfResponse(), error, userData);
    });
    return id;
}

int QtFlickrPrivate::request(QtfMethod const& method, QtfRequest const& request, bool get,
                             void* userData) {
    if (QString const problem = configurationProblem(endpoints.rest); !problem.isEmpty()) {
        return fail({QtfError::NotConfigured, problem}, userData);
    }
    QMap<QString, QString> parameters = method.args;
    // Inserted after the caller's arguments, so the client's own values override equal names in
    // method.args.
    parameters.insert(QStringLiteral("method"), method.method);
    parameters.insert(QStringLiteral("api_key"), apiKey);
    if (!token.isEmpty()) parameters.insert(QStringLiteral("auth_token"), token);

    // QMap keeps its keys in QString order, the order the service signs in.
    QString signature = apiSecret;
    QByteArray query;
    for (auto p = parameters.cbegin(); p != parameters.cend(); ++p) {
        query += QueryItem(p.key(), p.value()) + '&';
        // Signed unencoded, while the query is percent-encoded: with secret S, api_key K and
        // method M the text hashed is Sapi_keyKmethodM.
        signature += p.key() + p.value();
    }
    // Comes after the loop because the signature covers all the other parameters and cannot cover
    // itself.
    query += QueryItem(QStringLiteral("api_sig"), md5(signature));

    QNetworkReply* reply;
    if (get) {
        QUrl address = endpoints.rest;
        // The items are already percent-encoded, so strict mode takes the query without trying to
        // correct it.
        address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        reply = manager->get(QNetworkRequest(address));
    } else {
        QNetworkRequest post(endpoints.rest);
        post.setHeader(QNetworkRequest::ContentTypeHeader,
                       QStringLiteral("application/x-www-form-urlencoded"));
        reply = manager->post(post, query);
    }
    return track(reply, request, userData);
}

int QtFlickrPrivate::upload(QtfPhoto const& photo, QtfRequest const& request, void* userData) {
    // The id of an existing photo selects the replace address here and adds the photo_id field
    // below.
    QUrl const address = photo.photoId.isEmpty() ? endpoints.upload : endpoints.replace;
    if (QString const problem = configurationProblem(address); !problem.isEmpty()) {
        return fail({QtfError::NotConfigured, problem}, userData);
    }
    QFile file(photo.file);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail({QtfError::UnreadablePhoto,
                     QtFlickr::tr("The photo \"%1\" cannot be read: %2")
                         .arg(QFileInfo(photo.file).fileName(), file.errorString())},
                    userData);
    }
    // The whole photo is held in memory, because the boundary must be checked against its bytes
    // before the body is built.
    QByteArray const bytes = file.readAll();

    QMap<QString, QString> fields = photo.args;
    fields.insert(QStringLiteral("api_key"), apiKey);
    if (!token.isEmpty()) fields.insert(QStringLiteral("auth_token"), token);
    if (!photo.photoId.isEmpty()) fields.insert(QStringLiteral("photo_id"), photo.photoId);

    QList<QByteArray> contents{bytes};
    // These are the same Latin-1 bytes that MultipartField writes, so the boundary is tested
    // against the values as they are sent.
    for (QString const& value : fields) contents.append(value.toLatin1());
    QByteArray const boundary = ChooseBoundary(*QRandomGenerator::global(), contents);

    QByteArray body;
    QString signature = apiSecret;
    for (auto f = fields.cbegin(); f != fields.cend(); ++f) {
        body += MultipartField(f.key(), f.value(), boundary);
        signature += f.key() + f.value();
    }
    // Covers the fields only: the photo's name and bytes, added after it, are not signed.
    body += MultipartField(QStringLiteral("api_sig"), md5(signature), boundary);
    // Only the base name: the user's folders are not the service's business.
    body += MultipartField(QStringLiteral("photo"), QString(), boundary,
                           QFileInfo(photo.file).fileName());
    // Completes the file part that MultipartField left open; the two hyphens after the boundary
    // end the whole form.
    body += bytes + "\r\n--" + boundary + "--\r\n\r\n";

    QNetworkRequest post(address);
    post.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    // The authority keeps a port named in the address, which the host alone would drop.
    post.setRawHeader("Host", address.authority(QUrl::FullyEncoded).toLatin1());
    QNetworkReply* const reply = manager->post(post, body);
    connect(ReplySignals::Of(reply), &ReplySignals::UploadProgress, this,
            &QtFlickrPrivate::uploadProgress);
    return track(reply, request, userData);
}

int QtFlickrPrivate::track(QNetworkReply* reply, QtfRequest const& request, void* userData) {
    KeepWithinServiceLimits(reply, kMaximumReplyBytes, stallLimit);
    int const id = ++requestCounter;
    // Keyed by the reply, the one thing replyFinished receives. The finished signal arrives
    // through the event loop, so the entry is in place before it is looked up.
    requests.insert(reply, {userData, request, id});
    return id;
}

QUrl QtFlickrPrivate::authorizationUrl(QString const& frob, QString const& perms) const {
    // An empty URL tells the caller that the credentials or this address cannot be used.
    if (!configurationProblem(endpoints.authorization).isEmpty()) return QUrl();
    // The names are put in alphabetical order by hand, the order request gets from QMap; a further
    // parameter must be signed at its place in that order. The query below does not follow it.
    QString const signature = md5(apiSecret + QStringLiteral("api_key") + apiKey +
                                  QStringLiteral("frob") + frob + QStringLiteral("perms") + perms);
    QUrl address = endpoints.authorization;
    address.setQuery(QString::fromLatin1(QueryItem(QStringLiteral("api_key"), apiKey) + '&' +
                                         QueryItem(QStringLiteral("perms"), perms) + '&' +
                                         QueryItem(QStringLiteral("frob"), frob) + '&' +
                                         QueryItem(QStringLiteral("api_sig"), signature)),
                     QUrl::StrictMode);
    return address;
}

// With 512 of 2048 bytes sent the signal carries 25; -1 stands for an unknown share.
void QtFlickrPrivate::uploadProgress(qint64 bytesSent, qint64 bytesTotal) {
    // A total of 0 is as unknown as -1.
    emit owner->uploadProgress(bytesTotal <= 0 ? -1 : qRound(100.0 * bytesSent / bytesTotal));
}

void QtFlickrPrivate::replyFinished(QNetworkReply* reply) {
    // The reply is still in use while this slot runs, so it must not be deleted at once.
    reply->deleteLater();
    auto const entry = requests.find(reply);
    if (entry == requests.end()) return;
    // Copied and removed before the signal is emitted: a slot that starts another call changes
    // requests, which could invalidate entry.
    RequestData const data = *entry;
    requests.erase(entry);

    QByteArray const body = reply->readAll();
    QtfResponse response;
    QtfError error{QtfError::NoError, QStringLiteral("No Errors")};
    // A failed transfer is reported without parsing its body, so response stays empty.
    if (IsReplyFailed(*reply)) {
        error = {QtfError::NetworkError, DescribeReplyFailure(*reply)};
    } else {
        reader.parse(body, QStringLiteral("rsp"), data.request);
        // Copied out of the shared reader: a slot that runs an event loop of its own can let
        // another reply be parsed before it returns.
        response = reader.response;
        error = reader.error;
    }
    emit owner->requestFinished(data.requestId, response, error, data.userData);
}
