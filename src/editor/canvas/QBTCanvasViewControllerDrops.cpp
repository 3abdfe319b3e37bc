// Drops onto the canvas: entries of the element palette become elements at the drop point or in the
// layout flow, with their defaults, as one undo step.

#include "PlinthResourceDir.h"
#include "QBTCanvasViewController.h"

#include "KMTransform3D.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTCanvasDropDescription.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewControllerDelegate.h"
#include "QBTCardClip.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerGroup.h"
#include "QBTClipTextAccess.h"
#include "QBTTextClipBase.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTNestingContainerClip.h"
#include "QBTPluginRegistry.h"
#include "QBTProjectNotifications.h"
#include "QBTApplication.h"
#include "QBTImageClip.h"
#include "QBTMapViewClip.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "VivuBitmapLayer.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWBaseApplication.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace {

// Passed to setElementShadowType for every dropped element that is a QBTCardClip.
constexpr qint64 kCardShadowType = 4;
// Passed to setTextAlignment on a button's text node, but only when its default border style is
// one of the recognised ones.
constexpr qint64 kCentredTextAlignment = 2;

// The layout frame of an element (image pixels) widened upward by its flow gap: the point offset of its
// top rule when the layout flow constrains it, in the edited format's override when there is one.
QRectF flowBand(const QBTClipBaseElement& element, bool vertical, QBTMobileScreenFormat format, double ppp)
{
    QRectF band = element.layoutFrame();
    // Only vertical layouts widen the band; a horizontal layout gets the bare layout frame back.
    if (!vertical)
        return band;
    const QBTLayoutRulePtr top = element.priorityRuleForEdge(QBTLayoutEdgeTop);
    // A top edge with no priority rule, or one constrained by anything but the layout flow, adds
    // no gap.
    if (!top || top->constrainer() != QBTLayoutConstrainerLayoutFlow)
        return band;
    double offset = top->pointOffsetFromConstrainer();
    // The override's value for the edited format is read through getDouble into offset, taking the
    // place of the base offset.
    if (const QBTScreenFormatPropertyOverridePtr perFormat = top->pointOffsetFromConstrainerOverride())
        perFormat->getDouble(&offset, format);
    // Points become image pixels. For example, an offset of 8 points at 2 pixels per point gives a
    // gap of 16, so the band starts 16 pixels above the frame and is 16 taller.
    const double gap = offset * ppp;
    // A non-finite gap, from the override or from ppp, leaves the frame unwidened.
    if (std::isfinite(gap))
        band.adjust(0, -gap, 0, 0);
    return band;
}

// The screen of the project named `name` that a nested block can show (one with a designed size).
std::shared_ptr<QBTFragment> nestableFragmentNamed(QBTAppPatch* graph, const QString& name)
{
    if (!graph)
        return nullptr;
    for (const TBNNodePtr& node : graph->fragments()) {
        auto fragment = std::dynamic_pointer_cast<QBTFragment>(node);
        // Both casts must succeed and the name must match. When names repeat, the first match in
        // fragments() order wins.
        if (fragment && dynamic_cast<QBTStencilContentSizing*>(fragment.get()) && fragment->name() == name)
            return fragment;
    }
    return nullptr;
}

// The application's resource named `name` of type `type`, or empty.
QString resourcePathFor(const QString& name, const QString& type)
{
    // With a shared application its own resource lookup decides. Otherwise the path is built under
    // PLINTH_RESOURCE_DIR, e.g. name "photo" and type "jpg" give DIR/photo.jpg, and it is returned
    // only if that is a regular file.
    if (ZWBaseApplication* application = ZWBaseApplication::shared())
        return application->pathForResource(name, type);
    const QString path = QStringLiteral(PLINTH_RESOURCE_DIR) + QLatin1Char('/') + name + QLatin1Char('.') + type;
    return QFileInfo(path).isFile() ? path : QString();
}

void applyButtonDefaults(QBTButtonClip& button, const QBTCanvasDropDescription& description)
{
    // Negative values are clamped to 0 before the unsigned cast, so -3 becomes 0 rather than a
    // huge number.
    if (description.iconPosition)
        button.setIconPosition(quint64(std::max<qint64>(0, *description.iconPosition)));
    if (description.buttonStyle)
        button.setButtonStyle(quint64(std::max<qint64>(0, *description.buttonStyle)));
    if (description.iconTemplatePluginName) {
        QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        // Without a registry the icon template plugin is set to null.
        button.setIconTemplatePlugin(registry ? registry->iconTemplatePluginNamed(*description.iconTemplatePluginName)
                                              : nullptr);
    }
    // An absent border style compares as an empty string and falls to the final else.
    const QString border = description.defaultBorderStyle.value_or(QString());
    bool centreText = true;
    if (border == QStringLiteral("rounded-thin")) {
        button.setBorderColorStyle(1);
        button.setBorderWidthInPoints(0.4);
        button.setCornerRadiusInPoints(3.0);
        button.setContentYOffsetInPoints(-0.6);
    } else if (border == QStringLiteral("applewatch")) {
        button.setClipColorType(0);
        button.setBorderColorStyle(0);
        button.setBackgroundColorStyle(4096);
        button.setCustomBackgroundColor(ZWColor::colorWithWhite(1.0, 0.15));
        button.setBorderWidthInPoints(0.4);
        button.setCornerRadiusInPoints(6.0);
        button.setContentYOffsetInPoints(-0.8);
    } else if (border == QStringLiteral("react-uiframework-default")
               || border == QStringLiteral("react-uiframework-floatingactionbutton")) {
        button.setClipColorType(1);
        button.setBorderColorStyle(0);
        button.setBackgroundColorStyle(0);
        // This overrides any buttonStyle taken from the description a few lines earlier.
        button.setButtonStyle(border == QStringLiteral("react-uiframework-default") ? 4096 : 4099);
    } else {
        // Unrecognised or absent border styles leave the text alignment as the button had it.
        centreText = false;
    }
    if (centreText) {
        // Alignment is set only when the text layer really is a VivuTextLayer with a text node.
        if (auto text = std::dynamic_pointer_cast<VivuTextLayer>(button.textLayer())) {
            if (const std::shared_ptr<VivuTextNode> node = text->textNode())
                node->setTextAlignment(kCentredTextAlignment);
        }
    }
    // This runs after the border branch, so its radius and offsets win. For example,
    // "rounded-thin" with "fab" ends with a corner radius of 15 and a content offset of 0.
    if (description.defaultBackgroundStyle.value_or(QString()) == QStringLiteral("fab")) {
        button.setBackgroundColorStyle(1);
        button.setCornerRadiusInPoints(15.0);
        button.setContentYOffsetInPoints(0);
        button.setPaddingInPoints(0);
        button.setIconPaddingInPoints(14.0);
        button.setUseCustomColor(true);
        button.setCustomColor(ZWColor::white());
    }
}

} // namespace

// --- the drag

bool QBTCanvasViewController::_dropWillBeInLayoutFlow() const
{
    // The flags stored by the last drag callback are only the fallback; the application's current
    // event, when there is one, takes precedence.
    quint64 flags = m_dragModifierFlags;
    if (auto* application = qobject_cast<QBTApplication*>(QCoreApplication::instance())) {
        if (const std::optional<ZWEvent> event = application->currentEvent())
            flags = event->modifierFlags();
    }
    // Option held means the drop goes into the layout flow.
    return flags & kZWEventModifierFlagOption;
}

ZWDragOperation QBTCanvasViewController::dragOperationForDrag(const ZWDraggingInfo& drag, ZWOpenGLVendrilView*, bool)
{
    // Stored first so the fallback in _dropWillBeInLayoutFlow reflects this drag update.
    m_dragModifierFlags = drag.modifierFlags();
    const bool flow = _dropWillBeInLayoutFlow();
    // The canvas is redrawn only when the flow state flips, not on every mouse move.
    if (flow != m_inLayoutFlowDrop) {
        m_inLayoutFlowDrop = flow;
        m_vendrilView->setNeedsDisplay(true);
    }
    // A property drag switches flow mode off. m_inPropertyDrop stays set until the drag exits or
    // drops.
    if (drag.types().contains(kQBTPropertyDescPasteboardType)) {
        m_inPropertyDrop = true;
        m_inLayoutFlowDrop = false;
    }
    if (flow || m_inPropertyDrop)
        _updateDropIndicatorAtDragLocation(drag.draggingLocation() * vendrilViewBackingScale());
    else
        m_dropOverClip.reset();
    // Every drag over the canvas is offered as a copy, whatever it carries.
    return ZWDragOperation::Copy;
}

void QBTCanvasViewController::dragExitedVendrilView(ZWOpenGLVendrilView*)
{
    // Nothing of the drag stays on screen once it left.
    const bool shown = m_inLayoutFlowDrop || m_inPropertyDrop || m_dropOverClip;
    m_inLayoutFlowDrop = false;
    m_inPropertyDrop = false;
    m_dropOverClip.reset();
    // Cleared so stale flags cannot serve as the fallback for a later drag.
    m_dragModifierFlags = 0;
    if (shown)
        m_vendrilView->setNeedsDisplay(true);
}

void QBTCanvasViewController::_updateDropIndicatorAtDragLocation(const QPointF& viewPixels)
{
    // Without a screen or a view-to-image transform the indicator is left as it was.
    if (!m_fragment || !m_latestViewToImageTransform)
        return;
    double x = viewPixels.x(), y = viewPixels.y(), z = 0;
    // Converts view pixels into image pixels, in which layout frames are measured; z is unused.
    KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    const QBTMobileScreenFormat format = formatInEditing();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const bool vertical = !m_fragment->layoutIsHorizontal();
    QBTClipBaseElementPtr target;
    QBTClipBaseElementPtr lastFlowElement;
    // Elements are scanned in layout order, and the first band that contains y wins.
    for (const QBTClipBaseElementPtr& element : m_fragment->layoutOrderedClips()) {
        if (!element || !element->followsLayoutFlow())
            continue;
        lastFlowElement = element;
        const QRectF band = flowBand(*element, vertical, format, ppp);
        // The test is half-open. With a frame at top 100, height 40 and a 16-pixel gap, the band
        // is 84 to 140: y = 84 hits, y = 140 goes on to the next element.
        if (band.top() <= y && y < band.top() + band.height()) {
            target = element;
            break;
        }
    }
    // A point below every band but not above the last flow element's top targets that last
    // element, so the drop lands at the end of the flow. A point above all bands keeps no target.
    if (!target && lastFlowElement && y >= lastFlowElement->layoutFrame().top())
        target = lastFlowElement;
    // Redrawn only when the target changes.
    if (target != m_dropOverClip) {
        m_dropOverClip = target;
        m_vendrilView->setNeedsDisplay(true);
    }
}

bool QBTCanvasViewController::_fragmentHasNestedLinkToFragment(QBTFragment* a, QBTFragment* b)
{
    // Each screen is searched once: nestings that loop end here.
    QSet<QBTFragment*> visited;
    // A stack searched with takeLast makes the search depth first, starting from a.
    QList<QBTFragment*> pending{a};
    while (!pending.isEmpty()) {
        QBTFragment* screen = pending.takeLast();
        if (!screen || visited.contains(screen))
            continue;
        visited.insert(screen);
        for (const QBTClipContainerPtr& container : screen->clipContainers()) {
            // A null container contributes an empty list.
            for (const QBTClipBaseElementPtr& element : container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>()) {
                auto* nesting = dynamic_cast<QBTNestingContainerClip*>(element.get());
                const std::shared_ptr<QBTFragment> nested = nesting ? nesting->nestedFragment() : nullptr;
                if (!nested)
                    continue;
                // Returns on the first link to b found at any depth, direct or through other
                // nested screens.
                if (nested.get() == b)
                    return true;
                pending.append(nested.get());
            }
        }
    }
    return false;
}

// --- the drop

bool QBTCanvasViewController::performDragOperation(const ZWDraggingInfo& drag, ZWOpenGLVendrilView*)
{
    // Refreshed so the layout-flow test inside performDropOfDescription sees the modifier keys
    // held at drop time.
    m_dragModifierFlags = drag.modifierFlags();
    const QPointF viewPixels = drag.draggingLocation() * vendrilViewBackingScale();
    // The target is kept aside while the drag state is cleared, then restored around
    // performDropOfDescription, which reads m_dropOverClip.
    const std::shared_ptr<QBTClipBaseElement> target = m_dropOverClip;
    m_dropOverClip.reset();
    m_inLayoutFlowDrop = false;
    m_inPropertyDrop = false;
    m_vendrilView->setNeedsDisplay(true);

    const QStringList types = drag.types();
    // URL drags are refused even if they also carry an element class description.
    if (types.contains(kZWURLPboardType))
        return false;
    if (!types.contains(kQBTTrackClassDescPasteboardType))
        return false;
    QString refusal;
    // On failure fromPasteboardData returns nothing and leaves the reason in refusal for the log.
    const std::optional<QBTCanvasDropDescription> description =
        QBTCanvasDropDescription::fromPasteboardData(drag.dataForType(kQBTTrackClassDescPasteboardType), &refusal);
    if (!description) {
        ZWLog(QStringLiteral("** %s: drop refused: %@"), ZW_METHOD_NAME, refusal);
        return false;
    }
    // Restored only for the duration of the call and cleared afterwards, whether or not the drop
    // succeeded.
    m_dropOverClip = target;
    const bool done = performDropOfDescription(*description, viewPixels);
    m_dropOverClip.reset();
    return done;
}

bool QBTCanvasViewController::performDropOfDescription(const QBTCanvasDropDescription& description,
                                                       const QPointF& viewPixels)
{
    // The document, the screen and the delegate are all needed; a drop without any one of them
    // does nothing.
    if (!m_doc || !m_fragment || !m_delegate)
        return false;
    const std::shared_ptr<QBTClipBaseElement> target = m_dropOverClip;
    QBTAppPatch* graph = m_doc->appPatch();

    // A screen must not show itself, directly or through the screens it nests.
    if (description.nestedFragmentName) {
        const QString& name = *description.nestedFragmentName;
        const std::shared_ptr<QBTFragment> named = nestableFragmentNamed(graph, name);
        // The name comparison catches a self-link even when no nestable screen carries that name.
        const bool itself = name == m_fragment->name();
        // The second case holds when the named screen nests the current one at any depth.
        if (itself || (named && _fragmentHasNestedLinkToFragment(named.get(), m_fragment))) {
            ZWAlert alert;
            alert.messageText = tr("Component can't have link to itself");
            if (!itself)
                alert.informativeText = ZWFormat(tr("'%@' has nested link to this component."), named->name());
            alert.buttons = {tr("OK")};
            alert.window = m_container ? m_container->window() : nullptr;
            ZWPrompter::current()->runAlert(alert);
            return false;
        }
    }
    // Checked after the nesting test, so a self-link alert takes precedence over a missing class.
    if (!description.clipClass) {
        ZWLog(QStringLiteral("** %s: no element class '%@' for drop"), ZW_METHOD_NAME, description.className);
        return false;
    }
    // A plug-in that is not loaded leaves the element a plain one of its class.
    QString plugin;
    // plugin stays empty when there is no registry or the package is not loaded.
    if (description.pluginPackageId) {
        QBTPluginRegistry* registry = QBTPluginRegistry::shared();
        if (registry && registry->pluginWithPackageIdentifier(*description.pluginPackageId))
            plugin = *description.pluginPackageId;
    }

    // Every return after this point is paired with actionDidEndInCanvasViewController.
    m_delegate->actionDidStartInCanvasViewController(this);
    const QStringList names = m_fragment->clipContainerNames();
    QString name = description.defaultInstanceName;
    // Numbering starts at 2. For example, with "Button" and "Button 2" taken, the name becomes
    // "Button 3".
    for (qint64 counter = 2; names.contains(name); ++counter)
        name = ZWFormat(QStringLiteral("%@ %ld"), description.defaultInstanceName, counter);

    const QBTClipContainerPtr container =
        m_delegate->addClipContainerWithClipClass(description.clipClass->name(), plugin, name, false);
    const QList<QBTClipBaseElementPtr> entries = container ? container->clipsAndGaps() : QList<QBTClipBaseElementPtr>();
    // The new element is taken to be the last entry of the new container.
    const QBTClipBaseElementPtr element = entries.isEmpty() ? nullptr : entries.last();
    if (!element) {
        ZWLog(QStringLiteral("** %s: no element was made for drop ('%@')"), ZW_METHOD_NAME, description.className);
        m_delegate->actionDidEndInCanvasViewController(this);
        return false;
    }

    // Into the layout flow, after the element under the drag.
    if (_dropWillBeInLayoutFlow()) {
        QBTClipContainerGroupPtr flowGroup;
        // Only the first group that places clips in the layout flow is used.
        for (const QBTClipContainerGroupPtr& group : m_fragment->clipContainerGroups()) {
            if (group && group->placesClipsInLayoutFlow()) {
                flowGroup = group;
                break;
            }
        }
        // Without a flow group the container stays where the delegate put it, and the element is
        // positioned freely below.
        if (flowGroup) {
            qint64 index = 0;
            if (target) {
                const auto targetContainer = std::dynamic_pointer_cast<QBTClipContainer>(target->clipContainer());
                // indexOf yields -1 when the target's container is not in the flow group; the
                // insert then goes to index 0.
                const qint64 at = targetContainer ? flowGroup->contents().indexOf(targetContainer) : -1;
                if (at < 0)
                    ZWLog(QStringLiteral("** %s: could not find cc for drop clip %@"), ZW_METHOD_NAME, target->name());
                else
                    index = at + 1;
            }
            // Removed from its current group first so the container never sits in two groups.
            if (const QBTClipContainerGroupPtr current = m_fragment->groupForClipContainer(container))
                current->removeClipContainer(container);
            // The clamp covers a removal that shortened the contents. For example, with 3
            // containers and the target at index 2, index 3 appends.
            flowGroup->insertClipContainer(container, std::min<qint64>(index, flowGroup->contents().size()));
            m_fragment->contentsDidChangeForClipContainerGroups();
            m_delegate->trackContentsInSequenceDidChange();
        }
    }
    if (description.isBoxContainer)
        container->setIsBoxContainer(true);
    // Reset to zero first, so without a default size the element's content size is zero.
    element->setContentSizeInPoints(QSizeF(0, 0));
    if (description.defaultContentSize)
        element->setContentSizeInPoints(*description.defaultContentSize);

    // Looked up again by name, since the earlier lookup was scoped to the nesting check. The
    // nested screen is set only on elements that can hold one.
    if (auto* holder = dynamic_cast<QBTNestedFragmentHolding*>(element.get()); holder && description.nestedFragmentName) {
        if (const std::shared_ptr<QBTFragment> nested = nestableFragmentNamed(graph, *description.nestedFragmentName))
            holder->setNestedFragment(nested);
        else
            ZWLog(QStringLiteral("** no nestable fragment for drop operation ('%@')"), *description.nestedFragmentName);
    }
    if (auto* card = dynamic_cast<QBTCardClip*>(element.get()))
        card->setElementShadowType(kCardShadowType);
    if (auto* button = dynamic_cast<QBTButtonClip*>(element.get()))
        applyButtonDefaults(*button, description);

    // The text goes in only through a VivuTextLayer node. Text elements and buttons are then
    // flagged so layout recomputes their content.
    if (description.defaultText) {
        if (auto* access = dynamic_cast<QBTClipTextLayerAccess*>(element.get())) {
            if (auto text = std::dynamic_pointer_cast<VivuTextLayer>(access->textLayer())) {
                if (const std::shared_ptr<VivuTextNode> node = text->textNode())
                    node->setText(*description.defaultText);
                if (auto* textElement = dynamic_cast<QBTTextClipBase*>(element.get()))
                    textElement->setContentNeedsUpdateInLayout(true);
                else if (auto* button = dynamic_cast<QBTButtonClip*>(element.get()))
                    button->setContentNeedsUpdateInLayout(true);
            }
        }
    }

    // Both image elements and map elements take a picture, through their base bitmap layer.
    if (description.defaultContentImageName) {
        std::shared_ptr<VivuBitmapLayer> bitmap;
        if (auto* image = dynamic_cast<QBTImageClip*>(element.get()))
            bitmap = std::dynamic_pointer_cast<VivuBitmapLayer>(image->baseBitmapLayer());
        else if (auto* map = dynamic_cast<QBTMapViewClip*>(element.get()))
            bitmap = map->baseBitmapLayer();
        const QString& picture = *description.defaultContentImageName;
        if (bitmap) {
            // Names that isSafeResourceName rejects are logged and never looked up.
            if (!QBTCanvasDropDescription::isSafeResourceName(picture)) {
                ZWLog(QStringLiteral("** %s: content image name '%@' is not a plain file name; ignored"), ZW_METHOD_NAME,
                      picture);
            } else {
                // jpg is tried before png, so if both exist the jpg is loaded.
                QString path = resourcePathFor(picture, QStringLiteral("jpg"));
                if (path.isEmpty())
                    path = resourcePathFor(picture, QStringLiteral("png"));
                if (!path.isEmpty())
                    bitmap->loadImageFromPath(path);
                else
                    ZWLog(QStringLiteral("** %s: can't find content image '%@'"), ZW_METHOD_NAME, picture);
            }
        }
    }

    // The default tap becomes a one-step sequence that goes back with the default animation; taps
    // are enabled before the sequence is attached.
    if (description.defaultTapInteraction) {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(QBTInteractEventActionGoBack);
        step->setAnimationId(kQBTAnimateAction_Default);
        auto sequence = std::make_shared<QBTInteractEventSequence>();
        sequence->insertInteractEvent(step, 0);
        element->setEnabledInteractions(QBTTouchInteractionTap);
        element->setInteractEvents(sequence, QBTTouchInteractionTap);
    }

    if (element->supportsLocalization() && graph) {
        if (QBTLocalizationSheetNode* sheet = graph->localizationSheet()) {
            // The sheet stores the element's localizable data. The notification names the sheet as
            // the modified node and this controller as the sender.
            sheet->saveLocalizationDataFromClip(*element);
            ZWNotificationCenter::defaultCenter().post(
                kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                {{QStringLiteral("modifiedNode"), ZWVariant(sheet->sharedAs<ZWObject>())},
                 {QStringLiteral("modifiedOutsideEditor"), true},
                 {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
        }
    }

    // The position: the left edge at the drop point, the top too outside the layout flow.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(formatInEditing());
    double x = viewPixels.x(), y = viewPixels.y(), z = 0;
    // Without a transform the view pixels are used as image pixels.
    if (m_latestViewToImageTransform)
        KMTransform3DTransformVector(m_latestViewToImageTransform, &x, &y, &z);
    const QPointF point = QPointF(x, y) + m_fragment->deviceChromeOffsetInPixels();
    if (const QBTLayoutRulePtr left = element->priorityRuleForEdge(QBTLayoutEdgeLeft))
        left->setPointOffsetFromConstrainer(std::round(point.x()) / ppp);
    const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(container);
    if (const QBTLayoutRulePtr top = element->priorityRuleForEdge(QBTLayoutEdgeTop)) {
        // In the layout flow the top offset is the navigation bar's height in points, e.g. an
        // 88-pixel bar at 2 pixels per point gives 44. Without a bar the offset is left as it was.
        if (group && group->placesClipsInLayoutFlow()) {
            if (m_fragment->hasNavBar()) {
                const QBTClipContainerPtr navBar = m_fragment->navBarClipContainer();
                const QBTClipBaseElementPtr bar = navBar ? navBar->firstActualClip() : nullptr;
                if (bar)
                    top->setPointOffsetFromConstrainer(bar->layoutFrame().height() / ppp);
            }
        } else {
            // Outside the flow the top follows the drop point, rounded like the left edge.
            top->setPointOffsetFromConstrainer(std::round(point.y()) / ppp);
        }
    }
    // Layout runs after all rules and defaults are set, so the first layout already uses them.
    _performClipLayoutAndNotifyOfClips(QVariantList{ZWVariant(element)});

    if (ZWUndoManager* undo = m_doc->undoManager()) {
        undo->setActionName(QStringLiteral("Create Element"));
        // Undo removes the whole container, which makes everything above one step.
        undo->registerUndo(this, &QBTCanvasViewController::deleteTracksFromUndo, containerUndoRecord({container}));
    }
    _notifyOfSelection({element});
    m_delegate->actionDidEndInCanvasViewController(this);
    // Tracking areas are rebuilt to include the new element, and focus returns to the canvas.
    _resetTrackingAreas();
    m_vendrilView->setFocus();
    return true;
}
