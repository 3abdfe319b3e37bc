/*
 * Gives each notification name declared in the header its string value; the constants are built
 * once during static initialization.
 */
#include "QBTProjectNotifications.h"

const QString kQBTDocumentAppPatchWasModifiedNotification = QStringLiteral("QBTDocumentAppPatchWasModifiedNotification");
const QString kQBTLocalizationKeyDidChangeNotification = QStringLiteral("QBTLocalizationKeyDidChange");
const QString kQBTFragmentClipContainersWereModifiedNotification =
    QStringLiteral("QBTFragmentClipContainersWereModifiedNotification");
const QString kQBTLoadMetadataAfterOpenProjectNotification = QStringLiteral("LoadMetadataAfterOpenProjectNotification");
