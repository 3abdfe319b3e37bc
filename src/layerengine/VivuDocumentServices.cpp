/*
 * Defines both notification name constants and the interface's out-of-line virtual destructor.
 */
#include "VivuDocumentServices.h"

const QString kQBTDocumentPatchWasModifiedNotification = QStringLiteral("QBTDocumentPatchWasModifiedNotification");
const QString kQBTDocumentTimeDidChangeNotification = QStringLiteral("QBTDocumentTimeDidChangeNotification");

VivuDocumentServices::~VivuDocumentServices() = default;
