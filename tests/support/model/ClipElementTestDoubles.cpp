/*
 * Defines the registry entries and the out-of-line behaviour of the element test doubles. This
 * covers copying and archiving for the small node and layer kinds, registering them, temporarily
 * aliasing class names, and the wiring of the fakes to each other. FakeAppPatch::make links the
 * graph, its root and an optional sheet. FakeContainer::addElement links an element back to its
 * container and, when there is a screen, onto the screen's patch. FakeAppPatch::postModified sends
 * the change notification that elements react to.
 */
#include "ClipElementTestDoubles.h"

#include "QBTElementTypes.h"
#include "QBTProjectNotifications.h"
#include "TransformTestSupport.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWNotificationCenter.h"

ZW_DEFINE_CLASS(TestClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(TestClipWithoutSubpatchCopy, TestClip)
ZW_DEFINE_CLASS(CountedClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(TestFilterNode, VivuNode)
ZW_DEFINE_CLASS(SideFileLayer, VivuLayer)
ZW_DEFINE_CLASS(TestShapeLayer, VivuLayer)
ZW_DEFINE_CLASS(TestShapesNode, VivuShapesNode)
ZW_DEFINE_CLASS(FakeDataSlot, ZWObject)
ZW_DEFINE_CLASS(FakeRootNode, ZWObject)
ZW_DEFINE_CLASS(FakeLocalizationSheet, ZWObject)
ZW_DEFINE_CLASS(FakeAppPatch, ZWObject)
ZW_DEFINE_CLASS(FakeScreen, ZWObject)
ZW_DEFINE_CLASS(FakeContainer, ZWObject)

TestClipPtr makeClip(const QString& name)
{
    return VivuLayer::create<TestClip>(name);
}

ZWObjectPtr TestFilterNode::copyObject() const
{
    // The base class makes the copy. If that copy is not a TestFilterNode, the cast yields null
    // and the copy is returned without the setting.
    auto copy = std::dynamic_pointer_cast<TestFilterNode>(VivuNode::copyObject());
    if (copy)
        copy->setting = setting;
    return copy;
}

void SideFileLayer::encodeWithCoder(ZWCoder& coder) const
{
    VivuLayer::encodeWithCoder(coder);
    // A coder with file contexts may store the pixels as a side file and keep only its descriptor
    // under "fileDesc". An empty descriptor, or a coder without contexts, falls back to inline
    // data under "pixels", so only one of the two keys is written.
    if (coder.supportsFileContexts()) {
        const QVariantMap descriptor = coder.encodeProjectFileDescriptorForData(pixels, QStringLiteral("pixels.bin"));
        if (!descriptor.isEmpty()) {
            coder.encodeValue(descriptor, QStringLiteral("fileDesc"));
            return;
        }
    }
    coder.encodeData(pixels, QStringLiteral("pixels"));
}

bool SideFileLayer::initWithCoder(ZWCoder& coder)
{
    if (!VivuLayer::initWithCoder(coder))
        return false;
    // Reading mirrors the writer: "fileDesc" is used only when the coder supports file contexts
    // and holds that key. Otherwise the inline "pixels" data is read.
    if (coder.supportsFileContexts() && coder.containsValueForKey(QStringLiteral("fileDesc")))
        pixels = coder.dataForProjectFileDescriptor(coder.decodeMap(QStringLiteral("fileDesc")));
    else
        pixels = coder.decodeData(QStringLiteral("pixels"));
    return true;
}

void TestShapesNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuShapesNode::encodeWithCoder(coder);
    // The canvas size is written after the base fields under "canvas", and initWithCoder reads it
    // back from the same key after the base has decoded.
    coder.encodeSize(canvasSize(), QStringLiteral("canvas"));
}

bool TestShapesNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuShapesNode::initWithCoder(coder))
        return false;
    setCanvasSize(coder.decodeSize(QStringLiteral("canvas")));
    return true;
}

void registerClipTestTypes()
{
    // Six doubles are registered here. TestClipWithoutSubpatchCopy and the Fake* classes are
    // defined above but are not added to the registry by this function.
    registerTransformTestTypes();
    QBTElementsRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<TestClip>();
    registry.registerClass<CountedClip>();
    registry.registerClass<SideFileLayer>();
    registry.registerClass<TestShapeLayer>();
    registry.registerClass<TestShapesNode>();
    registry.registerClass<TestFilterNode>();
}

ScopedClassAlias::ScopedClassAlias(const QString& name, const ZWClassInfo& info)
    : m_name(name), m_previous(ZWClassRegistry::shared().classNamed(name))
{
    ZWClassRegistry::shared().registerAlias(name, info);
}

// The saved class info is dereferenced at destruction, so it must still be alive when the alias
// goes out of scope.
ScopedClassAlias::~ScopedClassAlias()
{
    // The registry forgets no name; a name nothing had before keeps the double, which no real class
    // claims in this process.
    if (m_previous)
        ZWClassRegistry::shared().registerAlias(m_name, *m_previous);
}

QBTAppPatchTraits* FakeRootNode::ownerAppPatch() const
{
    return graph;
}

bool FakeLocalizationSheet::hasLocalizationDataForClip(const QBTClipBaseElement& element) const
{
    // This looks only at whether the key has a row. Unlike apply and save, it does not consult
    // supportsLocalization.
    return rows.contains(element.localizationKey());
}

bool FakeLocalizationSheet::applyLocalizationDataToClip(QBTClipBaseElement& element)
{
    // For example, with rows {"k1": "Hello"}, a localizable element keyed "k1" is renamed "Hello"
    // and gets true. A non-localizable element, or one keyed "k2", keeps its name and gets false.
    if (!element.supportsLocalization() || !rows.contains(element.localizationKey()))
        return false;
    element.setName(rows.value(element.localizationKey()));
    return true;
}

void FakeLocalizationSheet::saveLocalizationDataFromClip(const QBTClipBaseElement& element)
{
    // Saving the same key twice overwrites its row but appends the key to `saved` again, so
    // `saved` counts saves, not distinct keys.
    if (element.localizationKey().isEmpty() || !element.supportsLocalization())
        return;
    rows.insert(element.localizationKey(), element.name());
    saved.append(element.localizationKey());
}

std::shared_ptr<FakeAppPatch> FakeAppPatch::make(bool withSheet)
{
    auto graph = std::make_shared<FakeAppPatch>();
    graph->root = std::make_shared<FakeRootNode>();
    // The graph owns the root through a shared pointer, while the root points back with a raw
    // pointer. The root's graph is therefore valid only while the graph lives, and no ownership
    // cycle forms.
    graph->root->graph = graph.get();
    if (withSheet)
        graph->sheet = std::make_shared<FakeLocalizationSheet>();
    return graph;
}

void FakeAppPatch::postModified(const ZWObjectPtr& node)
{
    // The graph itself is the sender, so observers filtering on this graph receive the
    // notification.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, this,
                                               QVariantMap{{QStringLiteral("modifiedNode"), ZWVariant(node)}});
}

QBTAppPatchTraits* FakeScreen::appPatch() const
{
    return graph;
}

void FakeContainer::addElement(const QBTClipBaseElementPtr& element)
{
    elements.append(element);
    // The element always gets this container as its clip container. It becomes a layer of the
    // screen's patch only if a screen is set now; setting a screen later does not add earlier
    // elements.
    element->setClipContainer(sharedAs<ZWObject>());
    if (screen)
        screen->patch->addLayer(element);
}
