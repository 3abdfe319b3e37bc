#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTCustomInteractEventAction;

// An image effect drawn by a plug-in's script: what the scripted filter node of an image element asks
// of it, and what the image element asks of it for its interactions and its generated code. The plug-in
// system supplies the real effects (subclasses registered by their class names, so that archives bring
// them back); this base draws nothing, publishes nothing and writes no code.
//
// The image element that holds the effect is its owner (a back reference, not kept alive): the element
// sets itself when it takes the effect and sets none when it lets it go.
class QBTScriptedImageEffectBase : public ZWObject {
    ZW_OBJECT(QBTScriptedImageEffectBase, ZWObject)
public:
    QBTScriptedImageEffectBase() = default;
    // A new effect of the same class with the table's properties; the owner is not copied.
    ZWObjectPtr copyObject() const override { return copyWithProperties(); }

    // The effect's drawing of the input (a pixel buffer of pixel format 1) for the content frame, seen
    // through the tile region: a buffer of the content frame's size that the effect keeps (the caller
    // does not own it), or none when the effect cannot run (no interpreter, no plug-in instance).
    virtual KMPixelBufferRef renderContentUsingJS(KMPixelBufferRef input, const QRectF& contentFrame,
                                                  const QRectF& tileRegion);
    // Whether the effect draws canvas previews (its script defines "renderEditingCanvasPreview").
    virtual bool supportsCustomContentRendering() const { return false; }

    // --- the element that holds the effect
    ZWObject* owner() const { return m_owner; }
    // Subclasses refresh their plug-in instance and published actions here; call the base.
    virtual void setOwner(ZWObject* owner) { m_owner = owner; }

    // The actions the plug-in publishes for interactions, made anew on every call; none here.
    virtual QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const
    {
        return {};
    }

    // --- generated code: each answers the plug-in's text, or a null string when the plug-in has none
    virtual QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName)
    {
        return QString();
    }
    virtual QString writeIOSCustomInterfaceCode() { return QString(); }
    virtual QString writeIOSCustomImplementationCode() { return QString(); }
    virtual QString writeIOSCodeForInitWithViewVarName(const QString& viewVarName) { return QString(); }
    virtual QString writeIOSLayoutUpdateCodeWithViewVarName(const QString& viewVarName) { return QString(); }
    virtual QString writeIOSCodeForScrolling(const QString& scrollViewCode, const QString& layerCode, bool horizontal)
    {
        return QString();
    }
    virtual QString writeIOSCodeForImageFilter(const QString& imageVarName, const QString& contextVarName)
    {
        return QString();
    }
    virtual QString writeAndroidInitCodeWithViewVarName(const QString& viewVarName) { return QString(); }
    virtual QString writeAndroidPreDrawCode() { return QString(); }
    virtual QString writeAndroidPostDrawCode() { return QString(); }

private:
    ZWObject* m_owner = nullptr;
};

using QBTScriptedImageEffectBasePtr = std::shared_ptr<QBTScriptedImageEffectBase>;
