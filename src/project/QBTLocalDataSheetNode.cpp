/*
 * Saves the older local data sheet as a plain data sheet plus two flags, and turns runtime updates
 * on when an archive naming this class is read.
 */
#include "QBTLocalDataSheetNode.h"

#include "ZWCoder.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(QBTLocalDataSheetNode, QBTDataSheetNode)

void QBTLocalDataSheetNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    ZWLog(QStringLiteral("%s, %@"), ZW_METHOD_NAME, this);
    // Both keys are written as true on every save, whatever the sheet's own settings are.
    coder.encodeBool(true, QStringLiteral("QBT::__wasDeprecatedLocalDataSheet"));
    coder.encodeBool(true, QStringLiteral("QBT::runtimeUpdatesEnabled"));
}

bool QBTLocalDataSheetNode::initWithCoder(ZWCoder& coder)
{
    if (!SuperClass::initWithCoder(coder))
        return false;
    setRuntimeUpdatesEnabled(true);
    return true;
}
