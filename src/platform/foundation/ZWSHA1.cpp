/*
 * Encodes the text as UTF-8 and hashes those bytes with Qt's SHA-1; the hex form reuses the raw
 * digest.
 */
#include "ZWSHA1.h"

#include <QCryptographicHash>

QByteArray ZWSHA1OfUTF8(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QString ZWSHA1HexOfUTF8(const QString& text, bool upperCase)
{
    const QString hex = QString::fromLatin1(ZWSHA1OfUTF8(text).toHex());
    return upperCase ? hex.toUpper() : hex;
}
