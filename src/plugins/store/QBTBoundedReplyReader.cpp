/*
 * Enforces a byte limit on a reply in two ways. A declared Content-Length above the limit aborts
 * the reply, and read() aborts once the collected body passes the limit, discarding what it had
 * read.
 */
#include "QBTBoundedReplyReader.h"

#include <QNetworkReply>

QBTBoundedReplyReader::QBTBoundedReplyReader(QNetworkReply* reply, qint64 limit) : QObject(reply), m_reply(reply), m_limit(limit)
{
    connect(reply, &QNetworkReply::readyRead, this, &QBTBoundedReplyReader::read);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_limit) {
            m_exceeded = true;
            m_reply->abort();
        }
    });
}

void QBTBoundedReplyReader::read()
{
    if (m_exceeded)
        return;
    // Reads one byte more than the room left, so a body of exactly limit bytes passes. Example:
    // with limit 10 and 4 bytes held, it reads up to 7; reaching 11 marks the body exceeded.
    const QByteArray chunk = m_reply->read(m_limit - m_data.size() + 1);
    m_data += chunk;
    if (m_data.size() > m_limit) {
        m_exceeded = true;
        m_data.clear();
        m_reply->abort();
        return;
    }
    if (m_reply->bytesAvailable() > 0)
        read();
}
