#pragma once

#include <QString>
#include <QtGlobal>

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
// Whether the reply failed or was refused for its size: a refusal that comes
// as the last bytes arrive leaves the reply without a network error.
bool IsReplyFailed(QNetworkReply const& reply);
// The refusal of an answer larger than limit bytes.
QString TooLargeReplyText(qint64 limit = kMaximumReplyBytes);
