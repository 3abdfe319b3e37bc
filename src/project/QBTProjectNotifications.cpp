#include "QBTProjectNotifications.h"

const QString kQBTDocumentAppPatchWasModifiedNotification = QStringLiteral("QBTDocumentAppPatchWasModifiedNotification");
const QString kQBTLocalizationKeyDidChangeNotification = QStringLiteral("QBTLocalizationKeyDidChange");
