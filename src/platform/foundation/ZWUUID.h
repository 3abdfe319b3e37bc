#pragma once

#include <QString>
#include <QUuid>

// UUIDs and their text form.

// A new random (version 4) UUID.
QUuid ZWCreateUUID();

// The upper-case text form without braces: "6F9619FF-8B86-D011-B42D-00C04FC964FF".
QString ZWUUIDString(const QUuid& uuid);

// A new random UUID in its upper-case text form.
QString ZWCreateUUIDString();

// Reads the text form (either case, with or without braces); a null QUuid for anything else.
QUuid ZWUUIDFromString(const QString& text);
