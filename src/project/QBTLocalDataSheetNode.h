#pragma once

#include "QBTDataSheetNode.h"

// The data sheet kind of older versions, still made by the "Local Data Sheet" command. Projects save it
// under the class name of a plain data sheet, with two keys that make that sheet come back with runtime
// updates and local persistence on.
class QBTLocalDataSheetNode : public QBTDataSheetNode {
    ZW_OBJECT(QBTLocalDataSheetNode, QBTDataSheetNode)
public:
    explicit QBTLocalDataSheetNode(const QString& name = QString()) : QBTDataSheetNode(name) {}

    void encodeWithCoder(ZWCoder& coder) const override;
    // Archives that still name this class: the data sheet, then runtime updates on.
    bool initWithCoder(ZWCoder& coder) override;
};
