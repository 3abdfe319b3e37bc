/*
 * Defines the key strings declared in the header; each one's text is its key.
 */
#include "ZWUIKeys.h"

const QString kZWUIKey_Icon = QStringLiteral("icon");
const QString kZWUIKey_Identifier = QStringLiteral("identifier");
const QString kZWUIKey_Label = QStringLiteral("label");
const QString kZWUIActionBinding = QStringLiteral("action");
