#pragma once

#include "QBTClipBaseElement.h"
#include "QBTPluginInstanceHolder.h"
#include "QBTPluginRegistry.h"
#include "QBTPluginScriptServices.h"
#include "QBTScriptedPluginInstanceOwner.h"
#include "QBTScriptedPluginObject.h"
#include "ZWPointSizedImage.h"

#include <QVariantList>
#include <memory>

class QBTAppPatch;
class QBTScriptedPluginInstanceContainer;
class VivuBitmapLayer;
class ZWCairoBitmap;
class ZWJSValue;

// The element of type "Plugin": its canvas picture, palette icon, default size, aspect behaviour,
// published actions, linked elements and generated code come from a JavaScript element plug-in. It owns
// one plug-in instance (QBTScriptedPluginInstanceContainer) and is its owner; the instance's script object
// lives in the project sandbox's root object as "clip<tag>".
//
// Script interface read from the script object: renderEditingCanvasPreview(canvas, editingCanvas),
// renderIcon(iconCanvas), publishedInteractActions (a function or a list), getLinkedElements(),
// defaultContentSizeInPhysicalPoints, defaultContentSizeInWebPixels, hasFixedContentAspectRatio and
// implementsCustomTouchInteractions. The export functions are called by the element's writers
// (src/codegen/plugins) through the instance.
//
// The sub-patch holds one bitmap layer "image" (owned layer "baseBitmap") that shows the picture the
// script draws at the layout frame's size. A drawing that fails keeps the previous picture: the script
// draws into a scratch bitmap that replaces the picture only on success.
//
// Main thread only.
class QBTScriptedClip : public QBTClipBaseElement,
                        public QBTPluginClipInitializing,
                        public QBTPluginScriptFunctionRunning,
                        public QBTScriptedPluginObject,
                        public QBTScriptedClipExportServices,
                        public QBTScriptedPluginInstanceOwner,
                        public QBTScriptedPluginInstanceOwnerNaming,
                        public QBTScriptedPluginInstanceOwnerAppPatchCallback,
                        public QBTScriptedPluginInstanceOwnerNameInJSRootCallback,
                        public QBTScriptedPluginInstanceOwnerRefreshing {
    ZW_OBJECT(QBTScriptedClip, QBTClipBaseElement)
public:
    static const QString kBaseBitmapRole;  // "baseBitmap"
    static const QString kArchiveKey;      // "QBT::pluginInstance"
    static constexpr double kIconWidth = 100;
    static constexpr double kIconHeight = 56;

    QBTScriptedClip();
    ~QBTScriptedClip() override;

    static QString pluginHostClassId();
    static QString pluginHostClassId_openFormat();

    // --- creation, archive, copy
    // QBTPluginClipInitializing: "** %s: invalid plugin: %@" and false for anything but a scripted plug-in.
    bool initWithNameAndPlugin(const QString& name, const ZWObjectPtr& plugin) override;
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    // Holds the instance, becomes its owner and refreshes the instance and the element.
    void _setPluginInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance);

    // --- owner answers
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return m_instance.get(); }
    std::shared_ptr<QBTScriptedPluginInstanceContainer> pluginInstance() const { return m_instance.instance(); }
    QString name() const override { return VivuLayer::name(); }
    QBTAppPatch* appPatchCallback() override;
    QString nameInJSRootCallback() override;
    // Refreshes, then posts the project's change notification with the instance's graph as object; while
    // a scripted element's post is under way, only refreshes.
    void refreshUIAndInteractActions() override;

    // --- binding
    void setOwner(VivuPatch* owner) override;
    void setAppPatch(QBTAppPatch* appPatch) override;
    QBTAppPatch* appPatch() const;

    // --- script-driven state
    // Marks the element for layout, draws the icon and reads the actions and linked elements again;
    // nothing without a graph.
    void refresh();
    QVariantList eventInteractions() const { return m_eventInteractions; }
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;
    QVariantList propertyDescriptionsForLinkedClips() const override { return m_linkedClipDescriptions; }
    bool implementsCustomTouchInteractions() const;
    bool isNonVisualElement() const override;
    QSizeF defaultSizeInPoints() const;
    QRectF intrinsicContentRect() const override { return QRectF(QPointF(), defaultSizeInPoints()); }
    bool maintainsRelativeImageHeight() const;
    bool maintainsIntrinsicContentAspectByResizingInLayoutDirection() const override
    {
        return maintainsRelativeImageHeight();
    }
    bool userCanChangeMaintainsRelativeImageHeight() const { return false; }
    bool allowsContentEditing() const override { return false; }
    bool needsToCopySubpatch() const { return false; }
    QString displayableTypeString() const override { return QStringLiteral("Plugin"); }

    // --- canvas
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuBitmapLayer> baseBitmapLayer() const;
    // Draws at the frame's size (not while codeExportOnly or while the screen is in export), shows the
    // picture, centres it on the frame and stores the frame.
    void applyLayoutFrame(const QRectF& frame) override;
    std::shared_ptr<ZWCairoBitmap> contentBitmap() const { return m_contentBitmap; }
    std::shared_ptr<ZWCairoBitmap> iconBitmap() const { return m_iconBitmap; }
    // The icon (drawn first when there is none yet); null when the plug-in draws none.
    ZWPointSizedImage pluginIcon();
    bool codeExportOnly() const { return m_codeExportOnly; }
    void setCodeExportOnly(bool value) { m_codeExportOnly = value; }
    bool previewRenderingIsDirty() const { return m_previewRenderingIsDirty; }
    void setPreviewRenderingIsDirty(bool value) { m_previewRenderingIsDirty = value; }

    // --- forwarding to the instance
    ZWObjectPtr plugin() const override { return clipPlugin(); }
    std::shared_ptr<ZWObject> clipPlugin() const override;
    QString clipScript() const;
    void setClipScript(const QString& script);
    QVariantMap scriptData() const;
    QString displayName() const override;
    QString displayDescription() const;
    QString defaultNameForNewInstance() const;
    std::shared_ptr<ZWJSValue> jsBridgeInAppPatchContext();
    std::shared_ptr<ZWJSValue> runScriptFunctionNamed(const QString& name);
    void runScriptFunctionIgnoringIfNotExists(const QString& name) override;
    QVariantList inspectorUIDefinitionPlist();
    bool canTakeValuesFromDataSheet() const override;
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;

    // --- export
    // The display name's words (split at single spaces) capitalised and joined, made an identifier.
    static QString exportClassNameForDisplayName(const QString& displayName);
    QString _exportClassNameFromPlugin() const;

    // How many times the script was asked to draw the picture (successful or not).
    int contentRenderCount() const { return m_contentRenderCount; }

private:
    // The script object's value of `key`, or none.
    std::shared_ptr<ZWJSValue> scriptValue(const QString& key) const;
    void renderIconUsingJS();
    // Draws the picture at `size`; the content bitmap changes only on success.
    bool renderContentUsingJS(const QSizeF& size);
    // Calls `function` (a function of the script object) with the arguments inside the instance's
    // bracket; none on error (reported through the graph's script log, and the prompter when `alerts`).
    std::shared_ptr<ZWJSValue> callHook(const QString& function, const std::shared_ptr<ZWJSValue>& hook,
                                        const QVariantList& arguments, bool alerts);
    static QVariantList plainList(const std::shared_ptr<ZWJSValue>& value);

    // No root name of its own: the instance asks the element for one.
    QBTPluginInstanceHolder m_instance{*this, QString()};
    QVariantList m_eventInteractions;
    QVariantList m_linkedClipDescriptions;
    std::shared_ptr<ZWCairoBitmap> m_iconBitmap;
    std::shared_ptr<ZWCairoBitmap> m_contentBitmap;
    bool m_iconDrawn = false;
    // Set by refresh and by a failed drawing: the next layout draws even at an unchanged size.
    bool m_pictureIsStale = true;
    bool m_codeExportOnly = false;
    bool m_previewRenderingIsDirty = false;
    VivuPatch* m_previousOwner = nullptr;
    int m_contentRenderCount = 0;
    // Main thread only, like the element.
    static bool s_postingGraphChange;
};

using QBTScriptedClipPtr = std::shared_ptr<QBTScriptedClip>;
