// A scratch file that cannot be made or written says why in the system's
// words, and where, so that the user can mend it: a file in the way of its
// folder, a read-only file system, a folder the user may not write in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/ScratchFile.h"
#include "support/MountedFolder.h"

namespace {

using platform::ScratchFile;
using velmo::test::MountedFolder;

class ScratchFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString File(QString const& name) {
        QFile file(root.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }

    QTemporaryDir root;
};

TEST_F(ScratchFileTest, AFolderThatCannotBeMadeIsToldWhyAndWhere) {
    struct Case {
        char const* what;
        QString folder;
        QString reason;
    };
    QString const blocker = File("blocker");
    QString const file = File("file");
    std::vector<Case> cases{
        {"a file in the way of its folder", blocker + "/cache/Velmo",
         "Not a directory: " + blocker},
        {"its folder a file", file, "Not a directory"},
    };
    // Root writes in any folder whatever its mode, but not on a read-only
    // file system, which only root may mount.
    MountedFolder const readOnly(root.filePath("read-only"), true);
    if (readOnly.Mounted()) {
        cases.push_back({"a read-only file system, its folder missing",
                         root.filePath("read-only/cache/Velmo"),
                         "Read-only file system: " + root.filePath("read-only/cache")});
        cases.push_back(
            {"a read-only file system", root.filePath("read-only"), "Read-only file system"});
    }
    QString const locked = root.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    if (geteuid() != 0) {
        cases.push_back({"a folder the user may not write in", locked + "/cache",
                         "Permission denied: " + locked + "/cache"});
        cases.push_back({"a folder the user may not write in", locked, "Permission denied"});
    }
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFile const scratch(c.folder);
        EXPECT_FALSE(scratch.IsOpen());
        EXPECT_EQ(scratch.ErrorText(), c.reason);
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
