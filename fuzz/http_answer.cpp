// Answers of servers to the scripts' HTTP client. The input is "<status> <received: 0 or 1>
// <encoding>\n" and the body. A success needs a full answer with 200 or 201; UTF-8 text is handed over
// only when the body is well-formed UTF-8 (which then reads back to the same bytes); 400 stands in only
// for a status below 300 when nothing was received.

#include "PlinthFuzz.h"
#include "ZWJSBridge_HttpClient.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PlinthFuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray body = PlinthFuzzBytes(data, size);
    int status = 200;
    bool received = true;
    QString encoding;
    if (const qsizetype end = body.indexOf('\n'); end >= 0 && end < 64) {
        const QList<QByteArray> head = body.left(end).split(' ');
        status = head.value(0).left(4).toInt();
        received = head.value(1) != "0";
        encoding = QString::fromLatin1(head.value(2));
        body.remove(0, end + 1);
    }
    const auto outcome = ZWJSBridge_HttpClient::decideOutcome(status, body, received, encoding);
    if (outcome.success != (received && (status == 200 || status == 201)))
        PlinthFuzzFinding("a success was decided wrongly");
    if (outcome.status != status && !(outcome.status == 400 && !received && status < 300))
        PlinthFuzzFinding("the status changed");
    if (!outcome.success && (outcome.text || outcome.bytes))
        PlinthFuzzFinding("a failure carries a body");
    if (outcome.success && encoding == QLatin1String("utf8") && outcome.text && outcome.text->toUtf8() != body)
        PlinthFuzzFinding("UTF-8 text that does not read back to the body");
    if (outcome.success && !encoding.isEmpty() && encoding != QLatin1String("utf8") && outcome.text->size() != body.size())
        PlinthFuzzFinding("Latin-1 text of another length than the body");
    return 0;
}
