/*
 * Keeps the installed sheet editor in a function-local shared pointer: shared returns null until
 * install runs, and installing null removes it.
 */
#include "QBTSheetEditorAccess.h"


namespace {

std::shared_ptr<QBTSheetEditorAccess>& installed()
{
    static std::shared_ptr<QBTSheetEditorAccess> access;
    return access;
}

} // namespace

QBTSheetEditorAccess::~QBTSheetEditorAccess() = default;

void QBTSheetEditorAccess::toggleShown()
{
    if (isVisible())
        close();
    else
        showDataSheet(dataSheet());
}

QBTSheetEditorAccess* QBTSheetEditorAccess::shared()
{
    return installed().get();
}

void QBTSheetEditorAccess::install(std::shared_ptr<QBTSheetEditorAccess> access)
{
    installed() = std::move(access);
}
