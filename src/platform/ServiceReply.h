#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>

#include "platform/ServiceStall.h"

class QNetworkAccessManager;
class QNetworkReply;

// The rules every request to the maker's or a photo service's servers
// follows: no redirection is followed (FollowNoRedirections), and each reply
// is limited in size and given up when it stalls (KeepWithinServiceLimits).
// Code that follows a reply connects to its signals through ReplySignals.

// What went wrong with a web service's reply, fit for the user and the log:
// the service's HTTP status and reason when it refused, otherwise the
// network's own account with the request's query (which may carry a token)
// taken out of it.
QString DescribeReplyFailure(QNetworkReply const& reply);

// The answers of the web services are small documents: a reply larger than
// this is refused unread, so none can take the program's memory.
inline constexpr qint64 kMaximumReplyBytes = 4'000'000;

// Ends the reply as soon as it announces or brings more than limit bytes;
// IsReplyTooLarge then tells, and DescribeReplyFailure says so.
void LimitReplySize(QNetworkReply* reply, qint64 limit = kMaximumReplyBytes);
bool IsReplyTooLarge(QNetworkReply const& reply);
// Whether the reply failed or was refused: a refusal for its size that comes
// as the last bytes arrive, and a redirection, leave the reply without a
// network error.
bool IsReplyFailed(QNetworkReply const& reply);
// The refusal of an answer larger than limit bytes.
QString TooLargeReplyText(qint64 limit = kMaximumReplyBytes);

// Ends the reply once less than the least rate has gone out and come in for
// limit (see StallWatch: a slow line that moves is progress, however full
// the send buffer); IsReplyStalled then tells, and DescribeReplyFailure says
// so.
void GiveUpWhenStalled(QNetworkReply* reply, std::chrono::seconds limit = kServiceStallLimit);
bool IsReplyStalled(QNetworkReply const& reply);
// What the user reads when a service made no progress for limit.
QString StalledReplyText(std::chrono::seconds limit = kServiceStallLimit);

// Both limits of a reply from a service.
void KeepWithinServiceLimits(QNetworkReply* reply, qint64 sizeLimit = kMaximumReplyBytes,
                             std::chrono::seconds stallLimit = kServiceStallLimit);

// Makes the manager follow no redirection, so that a request (and a token it
// carries) reaches the checked address and no other; IsReplyRedirection then
// tells of one, and DescribeReplyFailure says so.
void FollowNoRedirections(QNetworkAccessManager& manager);
// Whether the service answered with a redirection.
bool IsReplyRedirection(QNetworkReply const& reply);
// What the user reads about a redirection with the HTTP status.
QString RedirectionText(int status);
// What the user reads about a refusal with the HTTP status and its reason
// phrase (which may be empty).
QString HttpStatusText(int status, QString const& reason = QString());
// Whether the reply was refused on this side (too large, stalled or a
// redirection): its body, if any, is not the service's answer.
bool IsReplyRefused(QNetworkReply const& reply);
