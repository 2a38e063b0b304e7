#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "framework/support/LiveFilterKit.h"
#include "sharing/SecretStore.h"

namespace flickr_test {
namespace {

// With no session bus no Secret Service answers: the secret is kept for the
// session only, and the caller learns it.
TEST(SystemSecretStore, WithoutASecretServiceKeepsTheSecretInMemoryAndSaysSo) {
    framework_test::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                                          QByteArray("unix:path=/nonexistent/velmo-test-bus"));
    SystemSecretStore store;
    EXPECT_TRUE(store.Read(QStringLiteral("Velmo test secret")).isEmpty());
    EXPECT_FALSE(store.Write(QStringLiteral("Velmo test secret"), QStringLiteral("s3cret")));
    EXPECT_EQ(store.Read(QStringLiteral("Velmo test secret")), QStringLiteral("s3cret"));
    store.Remove(QStringLiteral("Velmo test secret"));
    EXPECT_TRUE(store.Read(QStringLiteral("Velmo test secret")).isEmpty());
}

}  // namespace
}  // namespace flickr_test
