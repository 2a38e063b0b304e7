#pragma once

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>

#include "framework/GeneralFilter.h"
#include "framework/InvertFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "sharing/FlickrService.h"
#include "sharing/SecretStore.h"
#include "sharing/ToFlickrDialog.h"
#include "sharing/UploadPrompts.h"
#include "support/LoopbackResponder.h"

namespace flickr_test {

using velmo::test::kPatience;
using velmo::test::LogCapture;
using velmo::test::LoopbackResponder;
using velmo::test::WaitUntil;

inline QString const kGroupId = QStringLiteral("4242@N20");

// Answers the dialog's boxes in place of the user and keeps what they said,
// as "title | text".
class AnsweringPrompts : public UploadPrompts {
public:
    QMessageBox::StandardButton Ask(QWidget*, QMessageBox::Icon, QString const& title,
                                    QString const& text,
                                    QMessageBox::StandardButtons buttons) override {
        boxes << title + QStringLiteral(" | ") + text;
        if (answer) return answer(title, text);
        // The first button offered: OK or Yes.
        for (auto const button : {QMessageBox::Ok, QMessageBox::Yes}) {
            if (buttons.testFlag(button)) return button;
        }
        return QMessageBox::NoButton;
    }
    int RunDialog(QDialog& dialog) override { return runDialog(dialog); }

    QStringList boxes;
    std::function<QMessageBox::StandardButton(QString const&, QString const&)> answer;
    std::function<int(QDialog&)> runDialog = [](QDialog&) { return int(QDialog::Rejected); };
};

// The system's secret store as the tests see it; keeping can be refused to
// stand for a machine without one.
class TestSecretStore : public SecretStore {
public:
    QString Read(QString const& key) override { return secrets.value(key); }
    bool Write(QString const& key, QString const& secret) override {
        secrets.insert(key, secret);
        return keeps;
    }
    void Remove(QString const& key) override { secrets.remove(key); }

    QMap<QString, QString> secrets;
    bool keeps = true;
};

// Catches the addresses handed to the browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    ~BrowserStandIn() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> opened;
public slots:
    void Open(QUrl const& url) { opened << url; }
};

// The fields of a multipart upload body, name to value; the photo's bytes
// under "photo" and its file name under "filename".
QMap<QString, QByteArray> MultipartFields(LoopbackResponder::Request const& request);

// The photo service as the tests script it: every call is logged as
// "method name=value ..." (its own arguments, in name order) or "upload
// FILE tags=...", and answered from the replies below.
class ScriptedFlickr {
public:
    ScriptedFlickr();

    // The reply body for a method; the default is a plain success.
    QMap<QString, QByteArray> replies;
    // Bodies that answer a method's next calls, each once, before its reply.
    QMap<QString, QList<QByteArray>> nextReplies;
    // The HTTP status that answers a method ("upload" for uploads); 200 when none.
    QMap<QString, int> statuses;
    // Upload replies by file name; otherwise the next photo id, p1, p2, ...
    QMap<QString, QByteArray> uploadReplies;
    QStringList calls;
    // Runs as each call arrives, before it is answered.
    std::function<void(QString const& call)> onCall;
    // The number of photos given an id so far.
    int photos = 0;
    // The bytes of every uploaded photo, in order.
    QList<QByteArray> uploadedBytes;
    LoopbackResponder responder;

private:
    LoopbackResponder::Reply Answer(LoopbackResponder::Request const& request);
};

inline QByteArray Ok(QByteArray const& inner = {}) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">\n" + inner + "\n</rsp>";
}
inline QByteArray Fail(int code, QByteArray const& message) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"fail\">\n<err code=\"" +
           QByteArray::number(code) + "\" msg=\"" + message + "\" />\n</rsp>";
}

// A live filter object that inverts photos over a host of the test's own,
// the service scripted on this machine, and the user's parts (boxes,
// browser, secret store) answered by the test.
class FlickrTest : public testing::Test {
protected:
    static constexpr int kInvertKind = 95;

    void SetUp() override;
    void TearDown() override;

    // n small photos named photo0.jpg .. in the folder (the test's own when empty).
    QStringList Photos(int n, QString const& in = QString());
    QList<int> Queue(QStringList const& paths);
    // A dialog that has gone through the stored token's check and the lists.
    std::unique_ptr<ToFlickrDialog> ReadyDialog(QList<int> const& ids);
    void StoreToken() { secrets.secrets.insert(ToFlickrDialog::TOKEN_SECRET_KEY, "TOKEN1"); }

    framework_test::TestProductIdentity identity;
    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
    ScriptedFlickr service;
    AnsweringPrompts prompts;
    TestSecretStore secrets;
    BrowserStandIn browser;
    QTemporaryDir folder;

private:
    // The run folders go into a temporary folder of this test's own, so that
    // tests running beside it on the machine never show up among them.
    QByteArray savedTemp;
    bool hadTemp = false;
};

template <class T>
T* Child(QObject& dialog, char const* name) {
    T* const child = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

}  // namespace flickr_test
