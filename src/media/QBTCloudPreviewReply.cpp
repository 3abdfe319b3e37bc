/*
 * Judges a reply of the cloud preview service from its status and body alone: read() succeeds for
 * a 200 reply within the size limit whose JSON object holds either nothing under the given key or
 * a valid identifier, which it copies out.
 */
#include "QBTCloudPreviewReply.h"

#include "ZWJSON.h"
#include "ZWVariantKinds.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxIdentifierLength = 128;

bool isIdentifierCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

} // namespace

// Only text passes; a number or a map is refused even if its printed form would be made of allowed
// characters.
bool QBTIsCloudIdentifier(const QVariant& value)
{
    if (ZWVariantKind(value) != ZWValueKind::Text)
        return false;
    const QString text = value.toString();
    if (text.isEmpty() || text.size() > kMaxIdentifierLength)
        return false;
    return std::all_of(text.cbegin(), text.cend(), isIdentifierCharacter);
}

QBTCloudPreviewReply QBTCloudPreviewReply::read(int status, const QByteArray& body, const QString& identifierKey)
{
    QBTCloudPreviewReply reply;
    reply.status = status;
    if (status != 200 || body.size() > kQBTCloudReplyMaxBytes)
        return reply;
    std::optional<QVariantMap> object = dictionaryFromJSON(body);
    if (!object)
        return reply;
    const auto value = object->constFind(identifierKey);
    if (value != object->constEnd()) {
        if (!QBTIsCloudIdentifier(*value))
            return reply;
        reply.identifier = value->toString();
    }
    reply.succeeded = true;
    reply.object = std::move(*object);
    return reply;
}
