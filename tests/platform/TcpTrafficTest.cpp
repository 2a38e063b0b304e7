#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

#include "platform/TcpTraffic.h"
#include "support/WaitUntil.h"

namespace {

using platform::TcpTraffic;

// Connections over loopback between sockets of this process, all to one port.
class Connections {
public:
    explicit Connections(int count) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* const raw = reinterpret_cast<sockaddr*>(&address);
        if (::bind(listener, raw, size) != 0 || ::listen(listener, count) != 0 ||
            ::getsockname(listener, raw, &size) != 0) {
            return;
        }
        for (int i = 0; i < count; ++i) {
            int const client = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(client, raw, size) != 0) return;
            pairs.push_back({client, ::accept(listener, nullptr, nullptr)});
        }
        port = ntohs(address.sin_port);
    }
    ~Connections() {
        for (auto const& [client, server] : pairs) {
            ::close(client);
            ::close(server);
        }
        ::close(listener);
    }

    // The client of connection i sends bytes and its server reads them.
    bool Carry(std::size_t i, qsizetype bytes) {
        auto const [client, server] = pairs[i];
        return Move(client, server, bytes);
    }

    // The server of connection i sends bytes back and its client reads them.
    bool Answer(std::size_t i, qsizetype bytes) {
        auto const [client, server] = pairs[i];
        return Move(server, client, bytes);
    }

    quint16 port = 0;

private:
    static bool Move(int from, int to, qsizetype bytes) {
        QByteArray const sent(bytes, 'x');
        if (::send(from, sent.constData(), std::size_t(bytes), 0) != bytes) return false;
        QByteArray read(bytes, '\0');
        for (qsizetype done = 0; done < bytes;) {
            ssize_t const got = ::recv(to, read.data() + done, std::size_t(bytes - done), 0);
            if (got <= 0) return false;
            done += got;
        }
        return true;
    }

    int listener = -1;
    std::vector<std::pair<int, int>> pairs;
};

// What a connection sends is counted once delivered, from the moment of
// asking on; of two connections only the busier counts, and connections to
// other ports not at all.
TEST(TcpTrafficTest, CountsTheBusiestConnectionToThePortSinceAsked) {
    if (!platform::CanCountTcpTraffic()) GTEST_SKIP() << "no socket diagnostics on this system";
    Connections connections(2);
    ASSERT_NE(connections.port, 0);
    ASSERT_TRUE(connections.Carry(0, 3000));
    TcpTraffic line(::getpid(), connections.port, TcpTraffic::Start::kNow);
    TcpTraffic otherPort(::getpid(), quint16(connections.port + 1), TcpTraffic::Start::kNow);
    EXPECT_EQ(line.Delivered(), 0);
    EXPECT_TRUE(line.SawConnection());
    ASSERT_TRUE(connections.Carry(0, 5000));
    ASSERT_TRUE(connections.Carry(1, 2000));
    ASSERT_TRUE(connections.Answer(0, 4000));
    // The acknowledgement may come a moment after the bytes; what the server
    // sent and the client received is not counted.
    EXPECT_TRUE(velmo::test::WaitUntil([&] { return line.Delivered() == 5000; }, 20000))
        << line.Delivered().value_or(-1);
    EXPECT_EQ(otherPort.Delivered(), 0);
    EXPECT_FALSE(otherPort.SawConnection());

    // Connections of the process that open later count whole (the opening
    // handshake may count a byte).
    TcpTraffic fromOpen(::getpid(), connections.port, TcpTraffic::Start::kFromOpen);
    EXPECT_NEAR(double(fromOpen.Delivered().value_or(-1)), 8000, 1);
}

TEST(TcpTrafficTest, AProcessThatCannotBeLookedAtCannotBeCounted) {
    TcpTraffic gone(-1, 0, TcpTraffic::Start::kFromOpen);
    EXPECT_EQ(gone.Delivered(), std::nullopt);
    EXPECT_FALSE(gone.SawConnection());
}

}  // namespace
