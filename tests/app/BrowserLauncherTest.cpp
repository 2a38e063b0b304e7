// Web pages open through the desktop's opener, watched: a failure to open one
// is reported in a message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include "AppFixture.h"
#include "support/LoopbackResponder.h"

namespace {

using velmo::test::WaitUntil;

// The desktop's opener, first on the path while this lives, as xdg-open is
// where no browser is installed: it starts, then ends with its error code.
class OpenerWithoutBrowser {
public:
    OpenerWithoutBrowser() : savedPath(qgetenv("PATH")) {
        QFile opener(folder.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/opened\"\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder.path().toLocal8Bit() + ':' + savedPath);
    }
    ~OpenerWithoutBrowser() { qputenv("PATH", savedPath); }

    QByteArray Opened() const {
        QFile file(folder.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir folder;
    QByteArray savedPath;
};

// The program's own opener, which every window's links and commands reach.
TEST(BrowserLauncherTest, AnAddressNoBrowserCanOpenIsReportedInAMessageBox) {
    OpenerWithoutBrowser opener;
    app_test::BoxCloser boxes(QStringLiteral("browser_failure_box.png"));
    Qt::TextFormat format = Qt::AutoText;
    boxes.onBox = [&] {
        format = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->textFormat();
    };
    QUrl const page(QStringLiteral("https://www.example.test/help?topic=looks&lang=en"));
    EXPECT_TRUE(QDesktopServices::openUrl(page));
    ASSERT_TRUE(WaitUntil([&] { return !boxes.texts.isEmpty(); }, 60000));
    EXPECT_EQ(opener.Opened(), page.toEncoded() + '\n');
    // The box names the page, but never the query a sign-in address carries.
    EXPECT_TRUE(boxes.texts[0].startsWith("Unable to open 'https://www.example.test/help'."))
        << boxes.texts[0].toStdString();
    EXPECT_FALSE(boxes.texts[0].contains(QStringLiteral("topic=")));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(boxes.texts.size(), 1);
}

}  // namespace
