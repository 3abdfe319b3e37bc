/*
 * Turns a selection in the project into a plan for the inspector panel that touches no widgets.
 * describe and describeNodes read the model once, through dynamic_cast tests and class-name
 * checks, into a QBTInspectorSelectionSubject. classify then maps that subject to four things: the
 * objects each section's inspector is given, the tab titles with the object tied to each tab, the
 * sections to wrap again, and the sections shown on every tab. visibleSections answers which
 * sections a given tab shows, and tabIndexKeeping carries an earlier tab choice over to the new
 * tabs.
 */
#include "QBTInspectorSelection.h"

#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTExpandingBoxClip.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTGraphicClip.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTImageClip.h"
#include "QBTNestableFragment.h"
#include "QBTProjectMapSection.h"
#include "QBTScreenGuide.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "ZWClassInfo.h"

#include <algorithm>

namespace {

using S = QBTInspectorSection;
using Kind = QBTInspectorSelectionSubject::NodeKind;
using Sub = QBTInspectorSelectionSubject::SubKind;

// The fallback title, used by titleOfNode and again by classify when a node's title comes out
// empty.
const QString kBlockTitle = QStringLiteral("Block");

// Matched by class name through the class info, not by dynamic_cast, so a subclass of any of the
// three named classes counts as a plug-in block.
bool isPluginBlock(const ZWObject& node)
{
    // Plug-in blocks are made by the plug-in system and known to the host by class name.
    return node.classInfo().isSubclassOf(QStringLiteral("QBTScriptedServiceNode"))
        || node.classInfo().isSubclassOf(QStringLiteral("QBTScriptedWebServiceNode"))
        || node.classInfo().isSubclassOf(QStringLiteral("QBTScriptedServiceBaseNode"));
}

// The class's own name for its nodes, or "Block" when it gives none.
QString titleOfNode(const ZWObject& object)
{
    QString title;
    // A screen is asked for its kind's display name before the TBNNode test is tried. A TBNNode
    // whose display name equals its class name gets an empty title here, and so does an object
    // that is neither; both end as "Block".
    if (const auto* screen = dynamic_cast<const QBTFragment*>(&object))
        title = screen->kindDisplayName();
    else if (const auto* node = dynamic_cast<const TBNNode*>(&object))
        title = node->displayName() == node->className() ? QString() : node->displayName();
    return title.isEmpty() ? kBlockTitle : title;
}

} // namespace

// A null node leaves nodeKind None and node null, but the sub-objects are still read into the
// subject.
QBTInspectorSelectionSubject QBTInspectorSelectionSubject::describe(ZWObject* node, const QList<ZWObject*>& subObjects)
{
    QBTInspectorSelectionSubject subject;
    if (node) {
        subject.node = node;
        subject.nodeTitle = titleOfNode(*node);
        // The first test that matches wins. The stencil and multi-page tests stand before the
        // general screen test, and plug-in blocks are tested before switches.
        if (dynamic_cast<QBTAppPatchRootNode*>(node))
            subject.nodeKind = Kind::Root;
        else if (dynamic_cast<QBTNestableFragment*>(node))
            subject.nodeKind = Kind::Stencil;
        else if (dynamic_cast<QBTSequenceFragment*>(node))
            subject.nodeKind = Kind::MultiPageScreen;
        else if (dynamic_cast<QBTFragment*>(node))
            subject.nodeKind = Kind::Screen;
        else if (isPluginBlock(*node))
            subject.nodeKind = Kind::PluginBlock;
        else if (dynamic_cast<QBTSwitchNode*>(node))
            subject.nodeKind = Kind::Switch;
        else if (dynamic_cast<QBTProjectMapSection*>(node))
            subject.nodeKind = Kind::MapSection;
        else
            subject.nodeKind = Kind::Other;
        // A multi-page screen's own kind name is replaced by the fixed tab title "Screen".
        if (subject.nodeKind == Kind::MultiPageScreen)
            subject.nodeTitle = QStringLiteral("Screen");
        // True for every sequence fragment, and for any other node that is a QBTDataSheetSourcing.
        subject.nodeHasDataSource = dynamic_cast<QBTSequenceFragment*>(node) || dynamic_cast<QBTDataSheetSourcing*>(node);
    }
    // Null entries are dropped, so last() below always returns a real object.
    for (ZWObject* object : subObjects)
        if (object)
            subject.subObjects.append(object);
    // With no sub-objects, subKind stays None and no element facts are set.
    if (subject.subObjects.isEmpty())
        return subject;
    // Only the last sub-object decides the sub-kind and the element facts. The earlier ones only
    // ride along in subObjects, which classify hands whole to the sections that take lists.
    ZWObject* last = subject.subObjects.last();
    if (auto* element = dynamic_cast<QBTClipBaseElement*>(last)) {
        subject.subKind = Sub::Element;
        subject.elementName = element->name();
        subject.elementHasStyle = element->supportsShadowFilter() || element->supportsBlurFilter()
            || element->supportsBackgroundShape();
        if (auto* image = dynamic_cast<QBTImageClip*>(element))
            subject.elementHasImageEffect = image->scriptedImageEffect() != nullptr;
        if (auto* graphic = dynamic_cast<QBTGraphicClip*>(element))
            subject.elementHasShapePainter = graphic->scriptedShapePainter() != nullptr;
        // These tests are independent, so an element can be both a picker and a box.
        subject.elementIsPicker = dynamic_cast<QBTIOSPickerDateBounds*>(element) != nullptr;
        subject.elementIsBox = dynamic_cast<QBTExpandingBoxClip*>(element) != nullptr;
        subject.elementHasDataSource = dynamic_cast<QBTDataSheetSourcing*>(element) != nullptr;
    } else if (dynamic_cast<QBTScreenGuide*>(last)) {
        subject.subKind = Sub::Guide;
    } else if (dynamic_cast<QBTClipContainer*>(last) || dynamic_cast<QBTClipContainerGroup*>(last)) {
        subject.subKind = Sub::Container;
    }
    return subject;
}

// Nulls are removed first. So [a, nullptr] describes as the single node a, and an empty or
// all-null list becomes describe(nullptr, {}) with kind None. Two or more present nodes give
// Several, with node left null.
QBTInspectorSelectionSubject QBTInspectorSelectionSubject::describeNodes(const QList<ZWObject*>& nodes)
{
    QList<ZWObject*> present;
    for (ZWObject* node : nodes)
        if (node)
            present.append(node);
    if (present.size() < 2)
        return describe(present.value(0), {});
    QBTInspectorSelectionSubject subject;
    subject.nodeKind = Kind::Several;
    subject.nodes = present;
    return subject;
}

// These four sections receive the whole list through inspectObjects. Every other section is given
// only the list's last object.
bool QBTInspectorSelection::takesObjectList(QBTInspectorSection section)
{
    return section == S::Preset || section == S::Track || section == S::Clip || section == S::ClipLayout;
}

// Returns the last object of the section's list, or null when the list is empty.
ZWObject* QBTInspectorSelection::objectFor(QBTInspectorSection section) const
{
    const QList<ZWObject*>& list = objects[static_cast<size_t>(section)];
    return list.isEmpty() ? nullptr : list.last();
}

QBTInspectorSelection QBTInspectorSelection::classify(const QBTInspectorSelectionSubject& subject)
{
    QBTInspectorSelection result;
    // give skips null, so a section with no object keeps an empty list. giveAll stores the list
    // even when it is empty.
    auto give = [&result](S section, ZWObject* object) {
        if (object)
            result.objects[static_cast<size_t>(section)] = {object};
    };
    auto giveAll = [&result](S section, const QList<ZWObject*>& list) {
        result.objects[static_cast<size_t>(section)] = list;
    };

    // screen and dataSourceObject are only handed out after both switches, so the sub-object
    // switch can still clear them.
    ZWObject* node = subject.node;
    ZWObject* screen = nullptr;
    ZWObject* dataSourceObject = nullptr;
    switch (subject.nodeKind) {
    // Returns with no tabs, so the host shows "No selection". The sub-objects are not read here.
    case Kind::None:
        return result;
    case Kind::Root:
        give(S::App, node);
        give(S::ScreenStyle, node);
        break;
    // The screen does not get Fragment yet. It is given at the end, unless a guide or container
    // selection clears it first.
    case Kind::Stencil:
    case Kind::MultiPageScreen:
    case Kind::Screen:
        screen = node;
        result.rewrapPlainAtTop.append(S::Fragment);
        break;
    case Kind::PluginBlock:
        give(S::ScriptedNode, node);
        result.rewrapPlainAtTop.append(S::ScriptedNode);
        break;
    case Kind::Switch:
        give(S::Switch, node);
        break;
    case Kind::MapSection:
        give(S::MapSection, node);
        result.fixedSections.append(S::MapSection);
        break;
    // The whole node list goes to Preset, which takes lists.
    case Kind::Several:
        giveAll(S::Preset, subject.nodes);
        result.rewrapPlainAtTop.append(S::Preset);
        break;
    case Kind::Other:
        break;
    }
    // This data source is provisional: an element with its own data source replaces it, and a
    // guide or container clears it.
    if (subject.nodeHasDataSource)
        dataSourceObject = node;

    ZWObject* last = subject.subObjects.isEmpty() ? nullptr : subject.subObjects.last();
    switch (subject.subKind) {
    // For example, an image element with an effect that is not a box gets the following. Clip and
    // ClipLayout receive the list. ClipSize, ClipFlow, ClipInteract, ClipTriggers, ImageEffect and
    // DataLinkage receive the element. Clip is re-wrapped plain, and ImageEffect and DataLinkage
    // are re-wrapped boxed.
    case Sub::Element:
        result.element = last;
        result.elementCaption = QStringLiteral("Selected element \"%1\"").arg(subject.elementName);
        giveAll(S::Clip, subject.subObjects);
        giveAll(S::ClipLayout, subject.subObjects);
        for (S section : {S::ClipSize, S::ClipFlow, S::ClipInteract, S::ClipTriggers})
            give(section, last);
        if (subject.elementHasStyle)
            give(S::ClipEffect, last);
        if (subject.elementHasImageEffect)
            give(S::ImageEffect, last);
        if (subject.elementHasShapePainter)
            give(S::ShapePainter, last);
        if (subject.elementIsPicker)
            give(S::Picker, last);
        // Box and DataLinkage exclude each other: a box gets Box only, and any other element gets
        // DataLinkage.
        if (subject.elementIsBox)
            give(S::Box, last);
        else
            give(S::DataLinkage, last);
        if (subject.elementHasDataSource)
            dataSourceObject = last;
        result.rewrapPlainInPlace.append(S::Clip);
        if (subject.elementHasImageEffect)
            result.rewrapBoxedInPlace.append(S::ImageEffect);
        if (subject.elementHasShapePainter)
            result.rewrapBoxedInPlace.append(S::ShapePainter);
        if (!subject.elementIsBox)
            result.rewrapBoxedInPlace.append(S::DataLinkage);
        break;
    case Sub::Guide:
        give(S::ScreenGuide, last);
        result.fixedSections.append(S::ScreenGuide);
        // Clearing these keeps Fragment and DataSource empty for a guide selection, even when the
        // node is a screen.
        screen = nullptr;
        dataSourceObject = nullptr;
        break;
    case Sub::Container:
        giveAll(S::Track, subject.subObjects);
        // Track is listed as fixed, so it shows on every tab, and it is also wrapped plain at the
        // top of the list.
        result.fixedSections.append(S::Track);
        result.rewrapPlainAtTop.append(S::Track);
        screen = nullptr;
        dataSourceObject = nullptr;
        break;
    case Sub::None:
        break;
    }
    give(S::Fragment, screen);
    give(S::DataSource, dataSourceObject);

    // An element gives four tabs, all tied to the element; visibleSections tells them apart by
    // index 0 to 3. The root gives two tabs, and Several gives one tab tied to the last node.
    if (result.element) {
        result.tabTitles = {QStringLiteral("Element"), QStringLiteral("Layout"), QStringLiteral("Data"),
                            QStringLiteral("Interact")};
        result.associatedObjects = {result.element, result.element, result.element, result.element};
    } else if (subject.nodeKind == Kind::Root) {
        result.tabTitles = {QStringLiteral("App Settings"), QStringLiteral("App Styles")};
        result.associatedObjects = {node, node};
    } else if (subject.nodeKind == Kind::Several) {
        result.tabTitles = {QStringLiteral("Selected blocks")};
        result.associatedObjects = {subject.nodes.last()};
    } else {
        result.tabTitles = {subject.nodeTitle.isEmpty() ? kBlockTitle : subject.nodeTitle};
        result.associatedObjects = {node};
    }
    return result;
}

// The result starts from fixedSections, so those show whatever the tab or focus. An index out of
// range returns them alone.
QList<QBTInspectorSection> QBTInspectorSelection::visibleSections(qsizetype index, bool elementInFocus) const
{
    QList<S> shown = fixedSections;
    ZWObject* object = index >= 0 && index < associatedObjects.size() ? associatedObjects[index] : nullptr;
    if (!object)
        return shown;
    // Compares the section's last object with the tab's object by identity.
    auto inspects = [&](S section) { return objectFor(section) == object; };
    auto showIf = [&](S section, bool condition) {
        if (condition && !shown.contains(section))
            shown.append(section);
    };
    // Root: tab 0 shows App and tab 1 shows ScreenStyle, then the method returns before the tab
    // switch below.
    if (objectFor(S::App) == object) {
        showIf(S::App, index == 0);
        showIf(S::ScreenStyle, index == 1);
        return shown;
    }
    if (objectFor(S::Switch) == object) {
        showIf(S::Switch, index == 0);
        return shown;
    }
    // With an element in focus, only the fixed sections come from here.
    if (elementInFocus)
        return shown;
    // Only element selections fill Clip, so this is true just for a tab tied to a selected
    // element.
    const bool amongElements = objects[static_cast<size_t>(S::Clip)].contains(object);
    switch (index) {
    case 0:
        for (S section : {S::Fragment, S::DesignTransfer, S::ScriptedNode, S::DataSource, S::Preset})
            showIf(section, inspects(section));
        showIf(S::Clip, amongElements);
        for (S section : {S::ClipEffect, S::ImageEffect, S::ShapePainter, S::Picker, S::Box})
            showIf(section, inspects(section));
        break;
    case 1:
        for (S section : {S::ClipSize, S::ClipFlow, S::ClipLayout})
            showIf(section, amongElements);
        break;
    case 2:
        showIf(S::DataSource, inspects(S::DataSource));
        showIf(S::DataLinkage, inspects(S::DataLinkage));
        break;
    case 3:
        showIf(S::ClipInteract, inspects(S::ClipInteract));
        showIf(S::ClipTriggers, inspects(S::ClipTriggers));
        break;
    default:
        break;
    }
    return shown;
}

// For example, 3 with two tabs becomes 1, and -2 becomes 0.
qsizetype QBTInspectorSelection::tabIndexKeeping(qsizetype previous) const
{
    if (tabTitles.isEmpty())
        return 0;
    return std::clamp<qsizetype>(previous, 0, tabTitles.size() - 1);
}
