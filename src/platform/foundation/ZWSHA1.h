#pragma once

#include <QByteArray>
#include <QString>

// SHA-1 digests of text.

// The 20-byte SHA-1 digest of the text's UTF-8 bytes.
QByteArray ZWSHA1OfUTF8(const QString& text);

// The same digest as 40 hexadecimal digits, lower-case unless `upperCase`.
QString ZWSHA1HexOfUTF8(const QString& text, bool upperCase = false);
