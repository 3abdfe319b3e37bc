#pragma once

#include "ZWError.h"

#include <optional>

class QNetworkReply;

// Transport failures of network requests: the code is Qt's QNetworkReply::NetworkError, the description
// Qt's text.
extern const QString kZWNetworkErrorDomain; // "ZWNetworkErrorDomain"

// The transport failure of a finished reply: no connection, a time-out, a cancelled, cut or malformed
// reply, a proxy or TLS failure. None when the server answered in full, whatever its status.
std::optional<ZWError> ZWNetworkTransportError(const QNetworkReply& reply);
