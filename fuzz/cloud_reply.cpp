// Replies of the cloud preview service. The input is "<status> <identifier key>\n" and the reply's
// body (without a first line: status 200, key "sessionId"). A reply may succeed only with status 200,
// a body within the size limit and an identifier the service may give.

#include "PlinthFuzz.h"
#include "QBTCloudPreviewReply.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray body = PlinthFuzzBytes(data, size);
    int status = 200;
    QString key = QStringLiteral("sessionId");
    if (const qsizetype end = body.indexOf('\n'); end >= 0 && end < 32) {
        const QList<QByteArray> head = body.left(end).split(' ');
        status = head.value(0).left(3).toInt();
        if (head.value(1) == "siteId")
            key = QStringLiteral("siteId");
        body.remove(0, end + 1);
    }
    const QBTCloudPreviewReply reply = QBTCloudPreviewReply::read(status, body, key);
    if (reply.status != status)
        PlinthFuzzFinding("the reply changed its status");
    if (!reply.succeeded)
        return 0;
    if (status != 200 || body.size() > kQBTCloudReplyMaxBytes)
        PlinthFuzzFinding("a reply succeeded with status or size out of bounds");
    if (!reply.identifier.isNull() && !QBTIsCloudIdentifier(reply.identifier))
        PlinthFuzzFinding("a reply gave an identifier that is not one:", reply.identifier);
    if (reply.identifier != reply.object.value(key).toString())
        PlinthFuzzFinding("the identifier is not the object's:", reply.identifier);
    return 0;
}
