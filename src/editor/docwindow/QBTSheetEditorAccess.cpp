#include "QBTSheetEditorAccess.h"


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
