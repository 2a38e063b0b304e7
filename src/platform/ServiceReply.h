#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>

class QNetworkReply;

// What went wrong with a web service's reply, fit for the user and the log:
// the service's HTTP status and reason when it refused, otherwise the
// network's own account with the request's query (which may carry a token)
// taken out of it.
QString DescribeReplyFailure(QNetworkReply const& reply);

// The answers of the web services are small documents: a reply larger than
// this is refused unread, so none can take the program's memory.
inline constexpr qint64 kMaximumReplyBytes = 4 << 20;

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

// A request to a web service that moves less than kServiceLeastRate bytes a
// second, sent and received together, for this long is given up: a slow line
// still moves far more, while a server that never answers, or one that sends
// a byte now and then, cannot keep the user waiting for ever.
inline constexpr std::chrono::seconds kServiceStallLimit{60};
inline constexpr qint64 kServiceLeastRate = 16;

// Ends the reply once less than the least rate has gone out and come in for
// limit; IsReplyStalled then tells, and DescribeReplyFailure says so.
void GiveUpWhenStalled(QNetworkReply* reply, std::chrono::seconds limit = kServiceStallLimit);
bool IsReplyStalled(QNetworkReply const& reply);
// What the user reads when a service made no progress for limit.
QString StalledReplyText(std::chrono::seconds limit = kServiceStallLimit);

// Whether the service answered with a redirection. The clients follow none,
// so that a request and its token reach the checked address and no other.
bool IsReplyRedirection(QNetworkReply const& reply);
// What the user reads about a redirection with the HTTP status.
QString RedirectionText(int status);
// Whether the reply was refused on this side (too large, stalled or a
// redirection): its body, if any, is not the service's answer.
bool IsReplyRefused(QNetworkReply const& reply);
