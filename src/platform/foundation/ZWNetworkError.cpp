#include "ZWNetworkError.h"

#include <QNetworkReply>

const QString kZWNetworkErrorDomain = QStringLiteral("ZWNetworkErrorDomain");

std::optional<ZWError> ZWNetworkTransportError(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError code = reply.error();
    if (code == QNetworkReply::NoError)
        return std::nullopt;
    // Qt reports HTTP error statuses as errors too: with a status and no failure of the connection
    // (codes below 100) or of the protocol, the server answered.
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool broken = code < 100 || code == QNetworkReply::ProtocolFailure;
    if (answered && !broken)
        return std::nullopt;
    return ZWError(kZWNetworkErrorDomain, int(code), reply.errorString());
}
