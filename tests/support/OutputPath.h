#pragma once

#include <QDir>
#include <QString>

namespace velmo::test {

// Where a test leaves the pictures it draws for people to look at: the build
// folder its program names as VELMO_TEST_OUTPUT_DIR.
inline QString OutputPath(QString const& name) {
    return QDir(QStringLiteral(VELMO_TEST_OUTPUT_DIR)).filePath(name);
}

}  // namespace velmo::test
