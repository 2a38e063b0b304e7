#pragma once

#include <QString>

class QNetworkReply;

// What went wrong with a web service's reply, fit for the user and the log:
// the service's HTTP status and reason when it refused, otherwise the
// network's own account with the request's query (which may carry a token)
// taken out of it.
QString DescribeReplyFailure(QNetworkReply const& reply);
