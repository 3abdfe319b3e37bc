/*
 * Defines the archive key shared by script-carrying nodes and the out-of-line destructor.
 */
#include "ZWNodeScripting.h"

#include "ZWJSBridgeObject.h"
#include "ZWJSValue.h"

const QString ZWNodeScripting::kNodeScriptArchiveKey = QStringLiteral("ZWScriptableBaseNode::nodeScript");

ZWNodeScripting::~ZWNodeScripting() = default;
