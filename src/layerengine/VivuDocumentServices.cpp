#include "VivuDocumentServices.h"

const QString kQBTDocumentPatchWasModifiedNotification = QStringLiteral("QBTDocumentPatchWasModifiedNotification");

VivuDocumentServices::~VivuDocumentServices() = default;
