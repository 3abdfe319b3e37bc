#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Small rules of the project package reader, kept apart so they can be checked on their own.

// The type name shown for an object of a class nobody knows: a leading "Vivu" or "ZW" comes off,
// then the name is cut before "StreamNode" (or else before "Node") when that follows the first
// character: "VivuFancyStreamNode" → "Fancy", "ZWBlurNode" → "Blur", "QBTMagicWidget" stays.
QString QBTUnknownObjectTypeName(const QString& className);

// The part of a plug-in identifier after its last ".", or the whole identifier without one.
QString QBTShortPluginIdentifier(const QString& identifier);

// Whether a file-system type (as QStorageInfo names it) is a network file system; none when the type
// is not known either way.
std::optional<bool> QBTIsNetworkFileSystemType(const QByteArray& type);
// The same for the volume that holds `path`; none when the volume or its type cannot be found out.
std::optional<bool> QBTPathIsOnNetworkVolume(const QString& path);

// The number n of a legacy asset file "ScriptAsset_<n>.<extension>": the digits after the prefix up
// to the first "."; 0 when there are none, -1 when they do not fit 62 bits.
qint64 QBTLegacyAssetFileNumber(const QString& fileName);
