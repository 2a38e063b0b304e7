#include "platform/TcpTraffic.h"

#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The inodes of the sockets process pid has open; none when its descriptors
// cannot be listed.
std::optional<QSet<quint64>> SocketInodes(qint64 pid) {
    QByteArray const folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* const descriptors = ::opendir(folder.constData());
    if (!descriptors) return std::nullopt;
    QSet<quint64> inodes;
    char constexpr kPrefix[] = "socket:[";
    while (dirent const* entry = ::readdir(descriptors)) {
        char target[64];
        ssize_t const length =
            ::readlinkat(::dirfd(descriptors), entry->d_name, target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = '\0';
        if (std::strncmp(target, kPrefix, sizeof kPrefix - 1) != 0) continue;
        inodes.insert(std::strtoull(target + sizeof kPrefix - 1, nullptr, 10));
    }
    ::closedir(descriptors);
    return inodes;
}

// The bytes one socket's peer has received: those acknowledged, and the
// packets it reported received out of order, counted as full ones (the
// count may so fall back a little once the missing packet arrives). None
// when the kernel reports too little of the socket's state to tell.
std::optional<quint64> BytesDelivered(inet_diag_msg const& socket, int length) {
    std::size_t constexpr kNeeded =
        offsetof(tcp_info, tcpi_bytes_acked) + sizeof(tcp_info::tcpi_bytes_acked);
    auto const* attribute = reinterpret_cast<rtattr const*>(&socket + 1);
    for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type != INET_DIAG_INFO) continue;
        if (RTA_PAYLOAD(attribute) < kNeeded) return std::nullopt;
        tcp_info info{};
        std::memcpy(&info, RTA_DATA(attribute),
                    std::min<std::size_t>(RTA_PAYLOAD(attribute), sizeof info));
        return info.tcpi_bytes_acked + quint64(info.tcpi_sacked) * info.tcpi_snd_mss;
    }
    return std::nullopt;
}

// Adds the bytes of every TCP connection of one address family that is among
// the inodes (and goes to remotePort unless it is 0); false when the kernel
// cannot be asked.
bool AddConnections(int descriptor, unsigned char family, QSet<quint64> const& inodes,
                    quint16 remotePort, QHash<quint64, quint64>& bytes) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = family;
    query.request.sdiag_protocol = IPPROTO_TCP;
    query.request.idiag_states = ~(1u << 10);  // all but listening sockets
    query.request.idiag_ext = 1 << (INET_DIAG_INFO - 1);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(descriptor, &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) < 0) {
        return false;
    }
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
        ssize_t received = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return false;
        for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(message, received);
             message = NLMSG_NEXT(message, received)) {
            if (message->nlmsg_type == NLMSG_DONE) return true;
            if (message->nlmsg_type == NLMSG_ERROR) return false;
            auto const* socket = static_cast<inet_diag_msg const*>(NLMSG_DATA(message));
            if (!inodes.contains(socket->idiag_inode)) continue;
            if (remotePort != 0 && ntohs(socket->id.idiag_dport) != remotePort) continue;
            int const length = int(message->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
            std::optional<quint64> const delivered = BytesDelivered(*socket, length);
            if (!delivered) return false;
            bytes.insert(socket->idiag_inode, *delivered);
        }
    }
}

// The bytes of each TCP connection process pid holds, by socket inode.
std::optional<QHash<quint64, quint64>> ConnectionBytes(qint64 pid, quint16 remotePort) {
    std::optional<QSet<quint64>> const inodes = SocketInodes(pid);
    if (!inodes) return std::nullopt;
    int const descriptor = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (descriptor < 0) return std::nullopt;
    QHash<quint64, quint64> bytes;
    bool const counted = AddConnections(descriptor, AF_INET, *inodes, remotePort, bytes) &&
                         AddConnections(descriptor, AF_INET6, *inodes, remotePort, bytes);
    ::close(descriptor);
    if (!counted) return std::nullopt;
    return bytes;
}

}  // namespace

TcpTraffic::TcpTraffic(qint64 pid, quint16 remotePort, Start start)
    : pid(pid), remotePort(remotePort) {
    if (start == Start::kFromOpen) return;
    if (auto const bytes = ConnectionBytes(pid, remotePort)) mostSeen = *bytes;
}

std::optional<qint64> TcpTraffic::Delivered() {
    std::optional<QHash<quint64, quint64>> const bytes = ConnectionBytes(pid, remotePort);
    if (!bytes) return std::nullopt;
    quint64 busiest = 0;
    QHash<quint64, quint64> most;
    for (auto connection = bytes->cbegin(); connection != bytes->cend(); ++connection) {
        // A connection first seen now opened since the last look: all of its
        // bytes are new.
        quint64 const before = mostSeen.value(connection.key(), 0);
        quint64 const now = connection.value();
        if (now > before) busiest = std::max(busiest, now - before);
        most.insert(connection.key(), std::max(before, now));
        sawConnection = true;
    }
    delivered += qint64(busiest);
    mostSeen = most;
    return delivered;
}

bool CanCountTcpTraffic() {
    static bool const can = ConnectionBytes(::getpid(), 0).has_value();
    return can;
}

}  // namespace platform
