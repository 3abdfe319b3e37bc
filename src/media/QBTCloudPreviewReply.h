#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Replies of the cloud preview service are read only up to this size; a larger one fails.
constexpr qsizetype kQBTCloudReplyMaxBytes = 1024 * 1024;

// What a reply of the cloud preview service to a session or site request means. A pure function of
// the reply, so that hostile replies can be tried without a server.
//
// It succeeds only with status 200, a body of at most kQBTCloudReplyMaxBytes holding a JSON object,
// and under the identifier's key either nothing or an identifier the service may give
// (QBTIsCloudIdentifier): identifiers go into request paths and the addresses the user opens, so any
// other value (a path, a number, an object) fails the reply.
struct QBTCloudPreviewReply {
    bool succeeded = false;
    int status = 0;
    QVariantMap object;  // the reply's object, when it succeeded
    QString identifier;  // the identifier, when the object held one

    static QBTCloudPreviewReply read(int status, const QByteArray& body, const QString& identifierKey);
};

// 1 to 128 characters from A–Z, a–z, 0–9, "_" and "-", as text.
bool QBTIsCloudIdentifier(const QVariant& value);
