#pragma once

#include "ZWJSBridgeObject.h"

class ZWStreamNode;

// A render node shown to scripts: `this` of the node's script while the patch runs its functions
// (ZWStreamPatch::runMethodNamed). Scripts read the node's `name` and `tag`, and may keep their own
// properties and functions on the object ("this.generateInCanvas = function (canvas) { … }").
//
// The node is the object's owner and is not kept alive by it: once the node is gone, `name` reads
// empty and `tag` 0.
class ZWJSBridge_StreamNodeBase : public ZWJSBridgeObject {
    ZW_OBJECT(ZWJSBridge_StreamNodeBase, ZWJSBridgeObject)
public:
    explicit ZWJSBridge_StreamNodeBase(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridge_StreamNodeBase() override;

    // initWithNode: — an object for the node in the script context.
    static std::shared_ptr<ZWJSBridge_StreamNodeBase> createWithNode(ZWStreamNode* node, ZWJSContext* context);

    static QString staticConstructorName() { return QStringLiteral("StreamNode"); }
    QString constructorName() const override { return staticConstructorName(); }

    ZWStreamNode* node() const;
    QString nodeName() const;
    qint64 nodeTag() const;

protected:
    static void defineProperties(ZWClassInfo& info);
};
