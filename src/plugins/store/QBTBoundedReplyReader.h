#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkReply;

// Reads a network reply's body while it arrives, stopping it once more than `limit` bytes came.
// The reader is a child of the reply.
class QBTBoundedReplyReader : public QObject {
    Q_OBJECT
public:
    QBTBoundedReplyReader(QNetworkReply* reply, qint64 limit);
    bool exceeded() const { return m_exceeded; }
    QByteArray data() const { return m_data; }
    // Takes what has arrived (callers read once more when the reply finished).
    void read();

private:
    QNetworkReply* m_reply;
    qint64 m_limit;
    QByteArray m_data;
    bool m_exceeded = false;
};
