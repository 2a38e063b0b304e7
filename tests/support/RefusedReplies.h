#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>

#include "platform/ServiceReply.h"
#include "support/LoopbackResponder.h"

namespace velmo::test {

// A reply that a request to a service refuses on this side, with the words
// given for it.
struct RefusedReply {
    char const* name;
    LoopbackResponder::Reply reply;
    QString why;
};

// A redirection to target (which must hear nothing), a server that never
// answers and one that sends a byte now and then, for a stall limit.
inline QList<RefusedReply> RefusedReplies(QUrl const& target, std::chrono::seconds stallLimit) {
    return {
        {"redirection", LoopbackResponder::Reply::Redirection(307, target), RedirectionText(307)},
        {"silence", LoopbackResponder::Reply::Silence(), StalledReplyText(stallLimit)},
        {"a byte now and then", LoopbackResponder::Reply::Dribble(), StalledReplyText(stallLimit)},
    };
}

}  // namespace velmo::test
