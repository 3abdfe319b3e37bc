#include "QBTSheetEditorAccess.h"

const QString kQBTDataSheetEditorDidOpenSheetNotification = QStringLiteral("QBTDataSheetEditorDidOpenSheetNotification");
const QString kQBTDataSheetEditorDidCloseNotification = QStringLiteral("QBTDataSheetEditorDidCloseNotification");

namespace {

std::shared_ptr<QBTSheetEditorAccess>& installed()
{
    static std::shared_ptr<QBTSheetEditorAccess> access;
    return access;
}

} // namespace

QBTSheetEditorAccess::~QBTSheetEditorAccess() = default;

QBTSheetEditorAccess* QBTSheetEditorAccess::shared()
{
    return installed().get();
}

void QBTSheetEditorAccess::install(std::shared_ptr<QBTSheetEditorAccess> access)
{
    installed() = std::move(access);
}
