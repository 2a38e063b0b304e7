/*
 * Puts a recording handler in place of Qt's message handler, calls the console function twice,
 * then compares the recorded texts and message type.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/Console.h"

namespace {

QStringList captured;
QtMsgType capturedType;

void Capture(QtMsgType type, QMessageLogContext const&, QString const& text) {
    // The texts pile up in order, but only the last message's type is kept.
    capturedType = type;
    captured << text;
}

TEST(Console, WritesOneDebugLineEndingInASpace) {
    captured.clear();
    QtMessageHandler const previous = qInstallMessageHandler(Capture);
    Zk_WriteToConsole("render");
    Zk_WriteToConsole(QStringLiteral("Gr\u00fcn"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(capturedType, QtDebugMsg);
    EXPECT_EQ(captured, QStringList({QStringLiteral("render "), QStringLiteral("Gr\u00fcn ")}));
}

}  // namespace
