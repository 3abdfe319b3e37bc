#pragma once

#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainerTraits.h"
#include "QBTDataSlotValue.h"
#include "QBTFragmentTraits.h"
#include "QBTLocalizationSheetTraits.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuNode.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWTagProviding.h"

#include <QMap>
#include <QSet>
#include <QStringList>

// Stand-ins for the neighbours of the base element that later parts of the program provide (containers,
// screens, the project graph, its root node and localization sheet), and small element and node
// kinds. Each keeps what the element tells it, so tests can check the element's side of the exchange.

// An element kind with switchable answers that counts the hooks the element calls.
class TestClip : public QBTClipBaseElement {
    ZW_OBJECT(TestClip, QBTClipBaseElement)
public:
    bool localizable = false;
    QRectF intrinsicRect;
    int subpatchesCreated = 0;
    int ownedLayerSetups = 0;
    int appPatchNotifications = 0;
    int keyRenameNotifications = 0;

    bool supportsLocalization() const override { return localizable; }
    QRectF intrinsicContentRect() const override { return intrinsicRect; }
    void didCreateSubpatch() override { ++subpatchesCreated; }
    void setupOwnedLayersIfNeeded() override { ++ownedLayerSetups; }
    void appPatchWasModified(const ZWNotification& notification) override
    {
        ++appPatchNotifications;
        QBTClipBaseElement::appPatchWasModified(notification);
    }
    void localizationKeyDidChange(const ZWNotification& notification) override
    {
        ++keyRenameNotifications;
        QBTClipBaseElement::localizationKeyDidChange(notification);
    }
};
using TestClipPtr = std::shared_ptr<TestClip>;

// An element kind whose copies make their content again instead of copying the sub-patch.
class TestClipWithoutSubpatchCopy : public TestClip {
    ZW_OBJECT(TestClipWithoutSubpatchCopy, TestClip)
public:
    bool needsToCopySubpatch() const override { return false; }
};
TestClipPtr makeClip(const QString& name);

// An element kind that counts its live instances, to show that what an archive made is freed.
class CountedClip : public QBTClipBaseElement {
    ZW_OBJECT(CountedClip, QBTClipBaseElement)
public:
    CountedClip() { ++live; }
    ~CountedClip() override { --live; }
    static inline int live = 0;
};

// A render node with one setting of its own, made by class name for the three output filters.
class TestFilterNode : public VivuNode {
    ZW_OBJECT(TestFilterNode, VivuNode)
public:
    int setting = 0;
    ZWObjectPtr copyObject() const override;
};

// A layer that keeps a picture, written as a side file inside project packages.
class SideFileLayer : public VivuLayer {
    ZW_OBJECT(SideFileLayer, VivuLayer)
public:
    QByteArray pixels;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
};

// A shapes node whose canvas size is archived, so that a loaded one can show it was cleared.
class TestShapesNode : public VivuShapesNode {
    ZW_OBJECT(TestShapesNode, VivuShapesNode)
public:
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
};

// Stands in for the shape layer class, which the program knows by its name.
class TestShapeLayer : public VivuLayer {
    ZW_OBJECT(TestShapeLayer, VivuLayer)
};

// Registers the element classes and these doubles.
void registerClipTestTypes();

// Registers a class under another name for the life of the object, and puts back the class registered
// under that name before (the doubles stand in for the filter nodes and the shape layer, which the
// element knows by name only).
class ScopedClassAlias {
public:
    ScopedClassAlias(const QString& name, const ZWClassInfo& info);
    ~ScopedClassAlias();
    ScopedClassAlias(const ScopedClassAlias&) = delete;
    ScopedClassAlias& operator=(const ScopedClassAlias&) = delete;

private:
    QString m_name;
    const ZWClassInfo* m_previous;
};

class FakeAppPatch;

class FakeDataSlot : public ZWObject, public QBTDataSlotValue {
    ZW_OBJECT(FakeDataSlot, ZWObject)
public:
    qint64 type = kQBTDataSlotTypeText;
    QVariant value;
    qint64 slotType() const override { return type; }
    QVariant objectValue() const override { return value; }
};

class FakeRootNode : public ZWObject, public QBTAppRootNodeTraits {
    ZW_OBJECT(FakeRootNode, ZWObject)
public:
    FakeAppPatch* graph = nullptr;
    ZWColor colors[4];
    ZWObjectPtr dataSlots[4];
    std::shared_ptr<QBTTextStyleDescriptor> body, headline, action;
    bool uppercaseButtons = false;

    QBTAppPatchTraits* ownerAppPatch() const override;
    ZWColor baseTextColor() const override { return colors[0]; }
    ZWColor highlightColor() const override { return colors[1]; }
    ZWColor primaryColor() const override { return colors[2]; }
    ZWColor secondaryTextColor() const override { return colors[3]; }
    ZWColor card, background;
    ZWColor cardColor() const override { return card; }
    ZWColor backgroundColor() const override { return background; }
    ZWObjectPtr baseTextColorDataSlot() const override { return dataSlots[0]; }
    ZWObjectPtr hightlightColorDataSlot() const override { return dataSlots[1]; }
    ZWObjectPtr primaryColorDataSlot() const override { return dataSlots[2]; }
    ZWObjectPtr secondaryTextColorDataSlot() const override { return dataSlots[3]; }
    std::shared_ptr<QBTTextStyleDescriptor> bodyTextStyle() const override { return body; }
    std::shared_ptr<QBTTextStyleDescriptor> headlineTextStyle() const override { return headline; }
    std::shared_ptr<QBTTextStyleDescriptor> actionTextStyle() const override { return action; }
    bool useUppercaseTextForButtons() const override { return uppercaseButtons; }
};

// A sheet of rows by key; applying a row sets the element's name to the row's text, as a text element
// would take it.
class FakeLocalizationSheet : public ZWObject, public QBTLocalizationSheetTraits {
    ZW_OBJECT(FakeLocalizationSheet, ZWObject)
public:
    QMap<QString, QString> rows;
    QStringList saved; // keys of the elements saved into the sheet

    bool hasLocalizationDataForClip(const QBTClipBaseElement& element) const override;
    bool applyLocalizationDataToClip(QBTClipBaseElement& element) override;
    void saveLocalizationDataFromClip(const QBTClipBaseElement& element) override;
};

class FakeAppPatch : public ZWObject, public QBTAppPatchTraits {
    ZW_OBJECT(FakeAppPatch, ZWObject)
public:
    std::shared_ptr<FakeRootNode> root;
    std::shared_ptr<FakeLocalizationSheet> sheet;
    ZWTagProviding* tagProvider = nullptr;

    // A graph with a root node (and a sheet when asked).
    static std::shared_ptr<FakeAppPatch> make(bool withSheet);
    QBTAppRootNodeTraits* rootNode() const override { return root.get(); }
    QBTLocalizationSheetTraits* localizationSheet() const override { return sheet.get(); }
    ZWTagProviding* document() const override { return tagProvider; }
    // Posts the project's change notification with this graph as object and `node` as "modifiedNode".
    void postModified(const ZWObjectPtr& node);
};

// A screen with a patch of its own that holds the elements placed on it. It tells containers which
// elements it holds and the names of its containers from the lists a test gives it.
class FakeScreen : public ZWObject, public QBTFragmentTraits {
    ZW_OBJECT(FakeScreen, ZWObject)
public:
    QString name;
    FakeAppPatch* graph = nullptr;
    QBTAppRootNodeTraits* overrideRoot = nullptr;
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QSet<const QBTClipBaseElement*> heldClips;
    QStringList containerNames;
    QBTMobileScreenFormat formatInEditing = 0;
    bool tapActionsOnAnyElement = false;
    QVariant defaultTextColor; // a ZWColor, or none

    QString fragmentName() const override { return name; }
    bool canAttachTapActionsToAnyElement() const override { return tapActionsOnAnyElement; }
    QVariant customTextColorUsedAsDefault() const override { return defaultTextColor; }
    QBTMobileScreenFormat screenFormatInEditing() const override { return formatInEditing; }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return overrideRoot; }
    QBTAppPatchTraits* appPatch() const override;
    bool containsClip(const QBTClipBaseElement* element) const override { return heldClips.contains(element); }
    QStringList clipContainerNames() const override { return containerNames; }
};

// A container that holds its elements strongly and may sit on a screen.
class FakeContainer : public ZWObject, public QBTClipContainerTraits {
    ZW_OBJECT(FakeContainer, ZWObject)
public:
    bool hiddenByUser = false;
    bool invisibleInExport = false;
    std::shared_ptr<FakeScreen> screen;
    QList<QBTClipBaseElementPtr> elements;
    int temporalChanges = 0;

    // Takes the element and, with a screen, makes it a layer of the screen's patch.
    void addElement(const QBTClipBaseElementPtr& element);

    bool isHiddenByUser() const override { return hiddenByUser; }
    bool exportsAsInvisible() const override { return invisibleInExport; }
    QBTFragmentTraits* ownerFragment() const override { return screen.get(); }
    void clipTemporalPropertiesDidChange(QBTClipBaseElement&) override { ++temporalChanges; }
};

// Hands out the tags it is given, in order.
class FakeTagProvider : public ZWTagProviding {
public:
    QList<qint64> tags;
    qint64 retainAvailableTag() override { return tags.isEmpty() ? 0 : tags.takeFirst(); }
    void releaseTag(qint64) override {}
};
