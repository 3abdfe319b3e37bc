/*
 * Keeps a menu screen's ordered list of clip containers, whose first entry holds the status bar,
 * and mirrors that list into the screen's tiled patch. Changes arrive through addClipContainer,
 * removeClipContainer or the groups (contentsDidChangeForClipContainerGroups), and each calls
 * clipContainersDidChange and applyClipsToPatch; the latter replaces the patch's layers with the
 * containers' elements in display order. The menu format (screen, drawer, tab bar or custom tab)
 * chooses the render size, whether the status bar shows, and whether the tab-bar layout replaces
 * the base layout. Archiving goes through the property table, and initWithCoder repairs and
 * upgrades the list it reads.
 */
#include "QBTMenuFragment.h"

#include "QBTClipContainerGroup.h"
#include "QBTDeviceStatusBarClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuBackgroundClipContainer.h"
#include "QBTScreenElements.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTMenuFragment, QBTFragment)

namespace {

const QString kStatusBarName = QStringLiteral("status bar");
const QString kBackgroundShapeName = QStringLiteral("background shape");
const QString kBackgroundGroupName = QStringLiteral("Background");
const QString kGraphicClipClassName = QStringLiteral("QBTGraphicClip");
// An archive that holds this key was stored with container groups; initWithCoder upgrades archives
// that lack it.
const QString kClipContainerGroupsKey = QStringLiteral("QBT::clipContainerGroups");

} // namespace

QBTMenuFragment::QBTMenuFragment(const QString& name) : QBTFragment(name)
{
    m_clipContainers.reserve(20);
}

QBTMenuFragment::~QBTMenuFragment()
{
    _setOwnerOfClipContainers(m_clipContainers, nullptr);
}

void QBTMenuFragment::defineProperties(ZWClassInfo& info)
{
    using T = QBTMenuFragment;
    // The list is copied by hand (copyObject): each container is copied and mapped for the groups.
    info.addProperty("clipContainers", &T::clipContainers, &T::setClipContainersFromArchive)
        .archived("QBT::clipContainers")
        .notCopied();
    info.addProperty("menuFormat", &T::menuFormat, &T::setMenuFormat)
        .archived("QBT::menuFormat")
        .options({{QStringLiteral("Screen"), 0}, {QStringLiteral("Drawer"), 1}, {QStringLiteral("Tab bar"), 2},
                  {QStringLiteral("Custom tab"), 3}});
    info.addProperty("menuDisplayStyle", &T::menuDisplayStyle, &T::setMenuDisplayStyle)
        .archived("QBT::menuDisplayStyle");
    // An archive without the key gets the default content size; a stored size out of range is
    // replaced in initWithCoder.
    info.addProperty("contentSizeInPoints", &T::contentSizeInPoints, &T::setContentSizeInPoints)
        .archived("QBT::contentSizePt")
        .whenMissing(QSizeF(kDefaultContentWidthInPoints, kDefaultContentHeightInPoints))
        .inspectable();
    // The tab-bar colours stay with the screen they were chosen for: a copy starts from the defaults.
    info.addProperty("tabBarColorType", &T::tabBarColorType, &T::setTabBarColorType)
        .archived("QBT::tabBarColorType")
        .whenMissing(quint64(2))
        .notCopied();
    info.addProperty("useCustomTabBarColor", &T::useCustomTabBarColor, &T::setUseCustomTabBarColor)
        .archived("QBT::useCustomTabBarColor")
        .notCopied();
    info.addProperty("customTabBarColor", &T::customTabBarColor, &T::setCustomTabBarColor)
        .archived("QBT::customTabBarColor", ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("useDataSlotTabBarColor", &T::useDataSlotTabBarColor, &T::setUseDataSlotTabBarColor)
        .archived("QBT::useDataSlotTabBarColor")
        .notCopied();
    // Weak: the screen does not keep the data slot alive, and the slot is written only when set.
    info.addProperty("tabBarColorSourceDataSlot", &T::tabBarColorSourceDataSlot, &T::setTabBarColorSourceDataSlot)
        .archived("QBT::tabBarColorSourceDataSlot", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .weak()
        .notCopied();
    info.addProperty("tabBarUnselectedColor", &T::tabBarUnselectedColor, &T::setTabBarUnselectedColor)
        .archived("QBT::tabBarUnselectedColor")
        .whenMissing(QVariant::fromValue(ZWColor::colorWithRGBA(0, 0, 0, 0.5)))
        .notCopied();
}

// --- containers

QBTSingleClipContainerPtr QBTMenuFragment::makeStatusBarClipContainer()
{
    // Builds the container but neither adds it to the list nor sets its owner; callers put it at
    // the front. It is protected from delete and hidden from editing so the user cannot remove it,
    // and it is pinned to top, left and right only, so its height stays its own.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>();
    auto statusBar = VivuLayer::create<QBTDeviceStatusBarClip>(kStatusBarName);
    container->setClip(statusBar);
    container->setName(kStatusBarName);
    container->setProtectedFromDelete(true);
    container->setHiddenFromUIEditing(true);
    QBTPinClipToScreenEdges(*statusBar, {QBTLayoutEdgeTop, QBTLayoutEdgeLeft, QBTLayoutEdgeRight});
    return container;
}

QBTSingleClipContainerPtr QBTMenuFragment::addBackgroundShapeClipContainer()
{
    // A missing graphic class is only logged: the container is still made, with a null class, and
    // added like any other.
    const ZWClassInfo* graphicClass = ZWClassRegistry::shared().classNamed(kGraphicClipClassName);
    if (!graphicClass)
        ZWLog(QStringLiteral("** %s: element class %@ is not available, '%@' gets no element"), ZW_METHOD_NAME,
              kGraphicClipClassName, kBackgroundShapeName);
    auto container =
        QBTClipContainer::create<QBTSingleClipContainer>(validateClipContainerName(kBackgroundShapeName), graphicClass);
    // The container goes to the end of the list and, when a group named Background exists, to the
    // end of that group as well; without that group it joins no group.
    container->setOwner(selfObject());
    m_clipContainers.append(container);
    if (const QBTClipContainerGroupPtr background = clipContainerGroupNamed(kBackgroundGroupName))
        background->insertClipContainer(container, background->contents().size());
    clipContainersDidChange();
    return container;
}

void QBTMenuFragment::makeDefaultClipContainers()
{
    // The status bar goes first so deviceStatusBarClipContainer finds it there. Only a tab-bar
    // menu gets a background shape at this point, protected and hidden like the status bar.
    m_clipContainers.append(makeStatusBarClipContainer());
    clipContainersDidChange();
    if (m_menuFormat != QBTMenuFormatTabBar)
        return;
    const QBTSingleClipContainerPtr background = addBackgroundShapeClipContainer();
    background->setProtectedFromDelete(true);
    background->setHiddenFromUIEditing(true);
    applyClipsToPatch();
    // A container without an element is neither pinned nor given a layer.
    if (const QBTClipBaseElementPtr element = background->clip()) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom});
        // The tab-bar layout sizes the rectangle with the element and colours it.
        element->addContentLayers({QBTMakeBackgroundShapeLayer(QRectF(), ZWColor())}, 1);
    }
}

ZWObjectPtr QBTMenuFragment::makeBackgroundShapeWithDefaultColor()
{
    // A tab bar answers null: its background shape comes from makeDefaultClipContainers.
    if (m_menuFormat == QBTMenuFormatTabBar)
        return nullptr;
    const QBTSingleClipContainerPtr background = addBackgroundShapeClipContainer();
    // Unlike the tab-bar background, this one is neither protected from delete nor hidden from
    // editing; it is only locked.
    background->setLockedByUser(true);
    applyClipsToPatch();
    if (const QBTClipBaseElementPtr element = background->clip()) {
        QBTPinClipToScreenEdges(*element, {QBTLayoutEdgeLeft, QBTLayoutEdgeRight, QBTLayoutEdgeTop, QBTLayoutEdgeBottom});
        // The shape covers the editing format's full resolution in pixels, black on a dark
        // background and white otherwise.
        const QSizeF resolution = QBTMobileScreenFormatResolutionInPixels(screenFormatInEditing());
        element->addContentLayers({QBTMakeBackgroundShapeLayer(QRectF(QPointF(0, 0), resolution),
                                                  usesDarkBackground() ? ZWColor::black() : ZWColor::white())},
                                  1);
    }
    return background;
}

QBTClipContainerGroupPtr QBTMenuFragment::groupForNewClipContainer(const QBTClipContainerPtr&) const
{
    // The first group takes every new container. A screen without groups answers null, and the
    // container then joins no group.
    const QList<QBTClipContainerGroupPtr>& groups = clipContainerGroups();
    return groups.isEmpty() ? nullptr : groups.first();
}

void QBTMenuFragment::addClipContainer(const QBTClipContainerPtr& container)
{
    // Null and already-listed containers are ignored, so repeated adds create no duplicate
    // entries.
    if (!container || m_clipContainers.contains(container))
        return;
    // The container goes to the front of the first group.
    if (const QBTClipContainerGroupPtr group = groupForNewClipContainer(container))
        group->insertClipContainer(container, 0);
    // Right after the status bar (at the front of a list that has none).
    m_clipContainers.insert(std::min<qint64>(firstNonProtectedClipContainerIndex(), m_clipContainers.size()), container);
    container->setOwner(selfObject());
    clipContainersDidChange();
    applyClipsToPatch();
}

void QBTMenuFragment::removeClipContainer(const QBTClipContainerPtr& container)
{
    if (!container || !m_clipContainers.contains(container))
        return;
    // The held copy keeps the container alive while it leaves the group and the list, even when
    // `container` refers to an entry of m_clipContainers that removeAll destroys.
    const QBTClipContainerPtr held = container;
    if (const QBTClipContainerGroupPtr group = groupForClipContainer(held))
        group->removeClipContainer(held);
    // Each element and gap drops its caches and patch references before the layers are replaced.
    for (const QBTClipBaseElementPtr& entry : held->clipsAndGaps()) {
        if (entry)
            entry->invalidateCachesAndSuperpatchReferences();
    }
    m_clipContainers.removeAll(held);
    clipContainersDidChange();
    applyClipsToPatch();
    // The owner is cleared only after the patch no longer shows the container's element.
    held->setOwner(nullptr);
}

void QBTMenuFragment::contentsDidChangeForClipContainerGroups()
{
    // The entries before firstNonProtectedClipContainerIndex are kept; everything after them is
    // rebuilt from the groups' contents in group order, so containers in no group leave the list.
    // Example: a front of one status bar and groups [a, b] and [c] give [status bar, a, b, c].
    const qint64 first = firstNonProtectedClipContainerIndex();
    if (m_clipContainers.size() > first)
        m_clipContainers.remove(first, m_clipContainers.size() - first);
    for (const QBTClipContainerGroupPtr& group : clipContainerGroups())
        m_clipContainers += group->contents();
    setOwnerOfClipContainers();
    // Each grouped element joins or leaves the layout flow as its group says, so moving a
    // container between groups changes its flow flag.
    for (const QBTClipContainerGroupPtr& group : clipContainerGroups()) {
        for (const QBTClipContainerPtr& container : group->contents()) {
            if (const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container))
                _toggleLayoutFlowTo(group->placesClipsInLayoutFlow(), *element);
        }
    }
    clipContainersDidChange();
    applyClipsToPatch();
}

void QBTMenuFragment::setOwnerOfClipContainers()
{
    _setOwnerOfClipContainers(m_clipContainers, selfObject());
}

void QBTMenuFragment::applyClipsToPatch()
{
    QList<VivuLayerPtr> layers;
    QSet<const QBTClipBaseElement*> collected;
    // An element held by more than one container is added once, at its first place in display
    // order; null elements are skipped.
    for (const QBTClipContainerPtr& container : displayOrderedClipContainers()) {
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        if (!element || collected.contains(element.get()))
            continue;
        collected.insert(element.get());
        layers.append(element);
    }
    // Without a patch the layers go nowhere, but the status bar is still set from the content.
    if (const std::shared_ptr<VivuTiledPatch> patch = tiledPatch())
        patch->replaceLayersWith(layers);
    setDeviceStatusBarInLayoutBasedOnClipContent();
}

void QBTMenuFragment::_setClipContainers(const QList<QBTClipContainerPtr>& containers,
                                         QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping)
{
    // The old containers lose their owner first. `mapping` collects original-to-copy pairs, which
    // _copyClipContainerGroups then uses to rebuild the groups from the copies.
    _setOwnerOfClipContainers(m_clipContainers, nullptr);
    m_clipContainers = _copiesOfClipContainers(containers, mapping);
    setOwnerOfClipContainers();
    clipContainersDidChange();
    applyClipsToPatch();
}

QBTClipContainerPtr QBTMenuFragment::_oldStyleBackgroundClipContainer() const
{
    for (const QBTClipContainerPtr& container : m_clipContainers) {
        // Answers the first container of the old menu background class, which initWithCoder
        // replaces during an upgrade.
        if (container && container->isKindOfClass(QBTMenuBackgroundClipContainer::staticClassInfo()))
            return container;
    }
    return nullptr;
}

QBTClipContainerPtr QBTMenuFragment::deviceStatusBarClipContainer() const
{
    // Relies on the first container being the status bar, as makeDefaultClipContainers and
    // initWithCoder arrange; an empty list is logged and answers null.
    if (m_clipContainers.isEmpty()) {
        ZWLog(QStringLiteral("** %s: fragment has no clipcontainers: %@"),
              QStringLiteral("-[QBTMenuFragment deviceStatusBarClipContainer]"), this);
        return nullptr;
    }
    return m_clipContainers.first();
}

// --- formats and layout

std::optional<QSizeF> QBTMenuFragment::renderSizeForFormat(QBTMobileScreenFormat format) const
{
    const QSizeF size = QBTMobileScreenFormatResolutionInPixels(format);
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // A drawer takes its width from the content size and the full screen height; a tab bar takes
    // the full width and a fixed height; a custom tab takes the full width and the content height;
    // a screen or any other value takes the whole resolution. Example: a content width of 280
    // points at 3 pixels per point gives a drawer 840 pixels wide.
    switch (m_menuFormat) {
    case QBTMenuFormatDrawer:
        return QSizeF(std::round(m_contentSizeInPoints.width() * ppp), size.height());
    case QBTMenuFormatTabBar:
        return QSizeF(size.width(), std::round(kTabBarHeightInPoints * ppp));
    case QBTMenuFormatCustomTab:
        return QSizeF(size.width(), std::round(m_contentSizeInPoints.height() * ppp));
    default:
        return size;
    }
}

void QBTMenuFragment::applyScreenFormat(QBTMobileScreenFormat format)
{
    // The status bar shows only in the screen format. It is hidden or shown before the base lays
    // out, so the layout sees its new state.
    if (const QBTClipContainerPtr statusBar = deviceStatusBarClipContainer()) {
        const QList<QBTClipBaseElementPtr> entries = statusBar->clipsAndGaps();
        if (!entries.isEmpty() && entries.first())
            entries.first()->setHidden(m_menuFormat != QBTMenuFormatScreen);
    }
    // The base resizes to this kind's render size and lays out when the size changed.
    QBTFragment::applyScreenFormat(format);
}

bool QBTMenuFragment::getLayoutTop(double* top, double* bottom, double* left, double* right,
                                   QBTMobileScreenFormat format) const
{
    // Always answers true, with the render area's edges.
    getRenderAreaTop(top, bottom, left, right, format);
    return true;
}

void QBTMenuFragment::tellPatchCompositingChanged()
{
    if (const std::shared_ptr<VivuTiledPatch> patch = tiledPatch())
        patch->layerCompositingOrderWasModifiedAtIndex(qint64(patch->layers().size()) - 1);
}

void QBTMenuFragment::showElementsHiddenInRender()
{
    // Clears every container's hidden-in-render flag. The patch is told only when at least one
    // flag changed.
    bool changed = false;
    for (const QBTClipContainerPtr& container : std::as_const(m_clipContainers)) {
        const QBTClipBaseElementPtr element = QBTElementOfClipContainer(container);
        if (element && element->hiddenInRenderByContainer()) {
            element->setHiddenInRenderByContainer(false);
            changed = true;
        }
    }
    if (changed)
        tellPatchCompositingChanged();
}

void QBTMenuFragment::performClipLayoutForFormat(QBTMobileScreenFormat format)
{
    // Elements hidden in the previous render are shown again first, so the layout for this format
    // starts with every container's element visible.
    showElementsHiddenInRender();
    if (m_menuFormat == QBTMenuFormatTabBar)
        _performTabBarLayoutForFormat(format);
    else
        QBTFragment::performClipLayoutForFormat(format);
}

// --- project graph, copy and archive

void QBTMenuFragment::didJoinAppPatch()
{
    QBTFragment::didJoinAppPatch();
    // Once the screen is in the app patch, its elements' layers are pushed into the tiled patch.
    applyClipsToPatch();
}

ZWObjectPtr QBTMenuFragment::copyObject() const
{
    // A failed cast answers null. Containers are copied first so that `mapping` is filled before
    // the groups are copied from it; the guides come after both.
    auto copy = std::dynamic_pointer_cast<QBTMenuFragment>(QBTFragment::copyObject());
    if (!copy)
        return nullptr;
    QHash<const QBTClipContainer*, QBTClipContainerPtr> mapping;
    copy->_setClipContainers(m_clipContainers, mapping);
    copy->_copyClipContainerGroups(clipContainerGroups(), mapping);
    // Also points the copied elements' guide rules at the copy's own guides.
    copy->_copyScreenGuides(screenGuides());
    copy->m_menuFormat = m_menuFormat;
    copy->m_menuDisplayStyle = m_menuDisplayStyle;
    copy->m_contentSizeInPoints = m_contentSizeInPoints;
    return copy;
}

void QBTMenuFragment::encodeWithCoder(ZWCoder& coder) const
{
    // The base's state is written first, then this class's archived properties; initWithCoder
    // reads them in the same order.
    QBTFragment::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTMenuFragment::initWithCoder(ZWCoder& coder)
{
    if (!QBTFragment::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Null entries are dropped first, so the status-bar check below sees the first real container.
    m_clipContainers.removeAll(nullptr);
    // The designed size becomes a render size in pixels: a size no patch could take is not kept.
    const double limit = double(VivuPatch::kMaximumCanvasSide);
    // NaN, infinities, negative sides and sides above the patch's maximum canvas side are
    // rejected. Both sides fall back to the default together, even when only one of them is out of
    // range.
    const auto usable = [limit](double side) { return std::isfinite(side) && side >= 0 && side <= limit; };
    if (!usable(m_contentSizeInPoints.width()) || !usable(m_contentSizeInPoints.height())) {
        ZWLog(QStringLiteral("** %s, %@: content size %f x %f out of range, using %.0f x %.0f"), ZW_METHOD_NAME, this,
              m_contentSizeInPoints.width(), m_contentSizeInPoints.height(), kDefaultContentWidthInPoints,
              kDefaultContentHeightInPoints);
        m_contentSizeInPoints = QSizeF(kDefaultContentWidthInPoints, kDefaultContentHeightInPoints);
    }

    // The first container must hold the status bar: a list without one gets a new one in front instead
    // of taking a user's container for it.
    const QBTClipContainerPtr first = m_clipContainers.isEmpty() ? nullptr : m_clipContainers.first();
    // A missing first container also fails this check, so an empty list gets a status bar too and
    // is non-empty from here on.
    if (!dynamic_cast<QBTDeviceStatusBarClip*>(QBTElementOfClipContainer(first).get())) {
        ZWLog(QStringLiteral("** %s, %@: no status bar container at the front of %ld containers, adding one"),
              ZW_METHOD_NAME, this, qint64(m_clipContainers.size()));
        m_clipContainers.prepend(makeStatusBarClipContainer());
    }

    // Screens stored before container groups: the old menu background becomes a plain container, the
    // list (after the status bar) is stored back to front, and the containers fill the default groups.
    if (!coder.containsValueForKey(kClipContainerGroupsKey)) {
        if (const QBTClipContainerPtr old = _oldStyleBackgroundClipContainer()) {
            // The replacement keeps the old container's name and element and takes its place in
            // the list.
            auto replacement = QBTClipContainer::create<QBTSingleClipContainer>();
            replacement->setName(old->name());
            replacement->setClip(QBTElementOfClipContainer(old));
            m_clipContainers[m_clipContainers.indexOf(old)] = replacement;
        }
        // The reversal starts at index 1, so the status bar stays in front. Example: [status bar,
        // c, b, a] becomes [status bar, a, b, c].
        std::reverse(m_clipContainers.begin() + 1, m_clipContainers.end());
        clipContainersDidChange();
        _placeClipContainersIntoDefaultGroups();
    }

    // The list cannot be empty here, because a status bar was prepended when missing. Its
    // container gets the fixed name and protections even when it was read from an archive.
    const QBTClipContainerPtr statusBar = m_clipContainers.first();
    statusBar->setName(kStatusBarName);
    statusBar->setProtectedFromDelete(true);
    statusBar->setHiddenFromUIEditing(true);
    clipContainersDidChange();
    return true;
}
