// The canvas's editing commands (delete, duplicate) and the deletion of screen guides, whose rules
// become screen rules that keep every element where it was.

#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewController.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTLayoutRule.h"
#include "QBTScreenFormatPropertyOverride.h"
#include "QBTScreenGuide.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuDocumentServices.h"
#include "VivuLayerUIController_Shapes.h"
#include "VivuTiledPatch.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <limits>

// What a keyline edit changes, as it was: the guide lists of the guides' owners and, of every element
// touched, its rule list, each rule's fields and its centring.
struct QBTCanvasKeylineState {
    // Holds the rule object itself beside the values it had, so restoring writes them back into
    // the same object rather than into a new rule.
    struct RuleFields {
        QBTLayoutRulePtr rule;
        quint64 affectedEdge = 0;
        quint64 constrainer = 0;
        ZWObjectPtr customConstrainer;
        double pointOffset = 0;
        // Holds a copy made with copyObject, so later edits to the rule's own override object do
        // not reach the saved value.
        QBTScreenFormatPropertyOverridePtr pointOffsetOverride;
    };
    struct ElementState {
        // The element is held weakly, so the state does not keep a deleted element alive; restore
        // and current skip any that are gone.
        std::weak_ptr<QBTClipBaseElement> element;
        QList<RuleFields> rules;
        bool centred = false;
    };
    // Each owner is paired with its guide list as it was at capture. Roots are held as ZWObject
    // and cast back to QBTAppPatchRootNode where they are used.
    std::vector<std::pair<std::weak_ptr<QBTFragment>, QList<QBTScreenGuidePtr>>> screenGuides;
    std::vector<std::pair<std::weak_ptr<ZWObject>, QList<QBTScreenGuidePtr>>> masterGuides;
    std::vector<ElementState> elements;

    // The first capture of a screen wins: a later call for the same screen keeps the earlier list,
    // so the state always holds the oldest value. addRoot and addElement follow the same rule.
    void addScreen(QBTFragment& screen)
    {
        for (const auto& [kept, guides] : screenGuides)
            if (kept.lock().get() == &screen)
                return;
        screenGuides.emplace_back(screen.sharedAs<QBTFragment>(), screen.screenGuides());
    }
    void addRoot(QBTAppPatchRootNode& root)
    {
        for (const auto& [kept, guides] : masterGuides)
            if (kept.lock().get() == &root)
                return;
        masterGuides.emplace_back(root.weak_from_this(), root.screenGuides());
    }
    void addElement(const std::shared_ptr<QBTClipBaseElement>& element)
    {
        for (const ElementState& kept : elements)
            if (kept.element.lock() == element)
                return;
        // The rules start empty and are filled below. The centring flag is saved beside them
        // because the keyline commands change it along with the rules.
        ElementState state{element, {}, element->centerContentOnLeftEdge()};
        for (const QBTLayoutRulePtr& rule : element->layoutRules()) {
            const QBTScreenFormatPropertyOverridePtr override = rule->pointOffsetFromConstrainerOverride();
            // Each field is read now, so an element must be added before any of its rules are
            // changed.
            state.rules.append({rule, rule->affectedEdge(), rule->constrainer(), rule->customConstrainer(),
                                rule->pointOffsetFromConstrainer(),
                                override ? std::static_pointer_cast<QBTScreenFormatPropertyOverride>(override->copyObject())
                                         : nullptr});
        }
        elements.push_back(state);
    }
    // The same owners and elements as they are now.
    std::shared_ptr<QBTCanvasKeylineState> current() const
    {
        auto now = std::make_shared<QBTCanvasKeylineState>();
        for (const auto& [kept, guides] : screenGuides)
            if (const auto screen = kept.lock())
                now->addScreen(*screen);
        for (const auto& [kept, guides] : masterGuides)
            if (auto* root = dynamic_cast<QBTAppPatchRootNode*>(kept.lock().get()))
                now->addRoot(*root);
        for (const ElementState& state : elements)
            if (const auto element = state.element.lock())
                now->addElement(element);
        return now;
    }
    // Guides leave and join through the owner (their owner and tag follow), then take their order back.
    template <class Owner> static void restoreGuides(Owner& owner, const QList<QBTScreenGuidePtr>& guides)
    {
        // Copies the list before removing guides, so the removals cannot disturb the loop.
        const QList<QBTScreenGuidePtr> present = owner.screenGuides();
        for (const QBTScreenGuidePtr& guide : present)
            if (!guides.contains(guide))
                owner.removeScreenGuide(guide);
        // After both loops the owner holds exactly the saved guides, but they may still be in the
        // wrong order.
        for (const QBTScreenGuidePtr& guide : guides)
            if (!owner.screenGuides().contains(guide))
                owner.addScreenGuide(guide);
        if (owner.screenGuides() == guides)
            return;
        if constexpr (std::is_base_of_v<QBTFragment, Owner>) {
            owner.setScreenGuides(guides);
        } else {
            // The root node takes guides only one by one, each to the front.
            for (const QBTScreenGuidePtr& guide : guides)
                owner.removeScreenGuide(guide);
            for (qsizetype i = guides.size() - 1; i >= 0; --i)
                owner.addScreenGuide(guides[i]);
        }
    }
    void restore() const
    {
        // Guide lists are restored before element rules.
        for (const auto& [kept, guides] : screenGuides)
            if (const auto screen = kept.lock())
                restoreGuides(*screen, guides);
        for (const auto& [kept, guides] : masterGuides)
            if (auto* root = dynamic_cast<QBTAppPatchRootNode*>(kept.lock().get()))
                restoreGuides(*root, guides);
        for (const ElementState& state : elements) {
            const auto element = state.element.lock();
            if (!element)
                continue;
            QList<QBTLayoutRulePtr> rules;
            // Rules added since capture are dropped, and rules removed since then come back,
            // because the element's list is replaced by the saved rules in their saved order.
            for (const RuleFields& fields : state.rules) {
                fields.rule->setAffectedEdge(fields.affectedEdge);
                fields.rule->setConstrainer(fields.constrainer);
                fields.rule->setCustomConstrainer(fields.customConstrainer);
                fields.rule->setPointOffsetFromConstrainer(fields.pointOffset);
                fields.rule->setPointOffsetFromConstrainerOverride(
                    fields.pointOffsetOverride
                        ? std::static_pointer_cast<QBTScreenFormatPropertyOverride>(fields.pointOffsetOverride->copyObject())
                        : nullptr);
                rules.append(fields.rule);
            }
            element->setLayoutRules(rules);
            element->setCenterContentOnLeftEdge(state.centred);
        }
    }
};

namespace {

// Returns null when there is no document, no app patch, or a root that is not a
// QBTAppPatchRootNode.
QBTAppPatchRootNode* rootNodeOf(QBTDocument* document)
{
    QBTAppPatch* patch = document ? document->appPatch() : nullptr;
    return patch ? dynamic_cast<QBTAppPatchRootNode*>(patch->rootNode()) : nullptr;
}

// Collects the non-null elements of every container, container by container, and skips null
// containers.
QList<QBTClipBaseElementPtr> elementsOf(const QBTFragment& screen)
{
    QList<QBTClipBaseElementPtr> found;
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        if (!container)
            continue;
        for (const QBTClipBaseElementPtr& element : container->clipsAndGaps())
            if (element)
                found.append(element);
    }
    return found;
}

// Matches only custom-constrained rules whose custom constrainer is this very guide object
// (pointer identity).
bool refersTo(const QBTLayoutRule& rule, const QBTScreenGuidePtr& guide)
{
    return rule.constrainer() == QBTLayoutConstrainerCustom && rule.customConstrainer() == guide;
}

} // namespace

// Returns true when the command was handled here. False lets other handlers take delete: or
// duplicateSelected:, and any other selector is never handled.
bool QBTCanvasViewController::_handleEditCommand(const QString& selector, QObject* sender, QWidget* window)
{
    const bool deleting = selector == QLatin1String("delete:");
    if (!deleting && selector != QLatin1String("duplicateSelected:"))
        return false;
    // Only while the user works in the canvas view.
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    QWidget* canvasView = m_vendrilView;
    if (!focus || !canvasView || (focus != canvasView && !canvasView->isAncestorOf(focus)))
        return false;
    // Selected guides take priority: delete removes them and leaves any selected layers alone.
    if (deleting && !m_selectedScreenGuides.isEmpty()) {
        _deleteSelectedScreenGuides();
        return true;
    }
    const std::shared_ptr<VivuCanvasEditingOSC> control = topmostSelectedLayerUIController();
    if (!control)
        return false;
    if (deleting) {
        // The control is set up before it acts. Its own result decides whether the delete counts
        // as handled.
        _setupLayerUIControllerForAction(*control);
        return control->handleDeleteSelection();
    }
    // Of the controls only the shape control duplicates, and only a selected shape.
    auto* shapes = dynamic_cast<VivuLayerUIController_Shapes*>(control.get());
    if (!shapes || !shapes->selectedShapeIndex())
        return false;
    _setupLayerUIControllerForAction(*control);
    // Reports the command as handled whatever duplicateSelected does.
    shapes->duplicateSelected(sender);
    return true;
}

void QBTCanvasViewController::_deleteSelectedScreenGuides()
{
    if (!m_fragment || m_selectedScreenGuides.isEmpty())
        return;
    QList<QBTScreenGuidePtr> guides;
    // Drops values that are not guides, and duplicates, so each guide is processed once.
    for (const QVariant& value : m_selectedScreenGuides)
        if (const auto guide = ZWObjectFromVariant<QBTScreenGuide>(value); guide && !guides.contains(guide))
            guides.append(guide);
    if (guides.isEmpty())
        return;

    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("Delete this keyline?");
    // With one selected guide, the message names the last guide collected.
    alert.informativeText = m_selectedScreenGuides.size() <= 1
                                ? QStringLiteral("Keyline \"%1\" will be deleted.").arg(guides.last()->name())
                                : QStringLiteral("%1 keylines are currently selected and will be deleted.")
                                      .arg(m_selectedScreenGuides.size());
    alert.buttons = {QStringLiteral("Delete Keyline"), QStringLiteral("Don't Delete")};
    alert.window = m_vendrilView ? m_vendrilView->window() : nullptr;
    // Button 0 is "Delete Keyline". Any other answer cancels before anything has changed, so no
    // undo step is registered.
    if (ZWPrompter::current()->runAlert(alert).buttonIndex != 0)
        return;

    // The screens whose rules may refer to each guide: the edited one for its own guides, every screen
    // of the project for a master guide.
    QList<QBTFragment*> allScreens;
    if (QBTAppPatch* patch = m_doc ? m_doc->appPatch() : nullptr)
        for (const TBNNodePtr& node : patch->fragments())
            if (auto* screen = dynamic_cast<QBTFragment*>(node.get()))
                allScreens.append(screen);
    QBTAppPatchRootNode* root = rootNodeOf(m_doc);

    // The before state must be filled before the loop below rewrites any rules. It holds the
    // edited screen's guides, the root's guides, and every element whose rules refer to a guide
    // being deleted.
    auto before = std::make_shared<QBTCanvasKeylineState>();
    before->addScreen(*m_fragment);
    if (root)
        before->addRoot(*root);
    for (const QBTScreenGuidePtr& guide : guides) {
        // A guide that is not in the edited screen's own list is treated as a master guide, whose
        // rules may be on any screen.
        const bool own = m_fragment->screenGuides().contains(guide);
        for (QBTFragment* screen : own ? QList<QBTFragment*>{m_fragment} : allScreens)
            for (const QBTClipBaseElementPtr& element : elementsOf(*screen))
                for (const QBTLayoutRulePtr& rule : element->layoutRules())
                    if (refersTo(*rule, guide))
                        before->addElement(element);
    }

    for (const QBTScreenGuidePtr& guide : guides) {
        if (m_fragment->screenGuides().contains(guide)) {
            // Rules are rewritten while the guide is still on its owner, so the conversion reads
            // the guide's position before the guide is removed.
            _removedReferencesToScreenGuide(guide, *m_fragment);
            m_fragment->removeScreenGuide(guide);
        } else {
            for (QBTFragment* screen : allScreens)
                _removedReferencesToScreenGuide(guide, *screen);
            // A master guide leaves only the root. The rules on every screen were converted just
            // above.
            if (root)
                root->removeScreenGuide(guide);
        }
    }
    // The selection is cleared because the guides it named no longer exist.
    m_selectedScreenGuides.clear();
    // Registered after the change, with the state captured before it, so undo goes back to the
    // guides and rules before the deletion.
    registerKeylineUndo(before, QStringLiteral("Delete Keyline"));

    ZWNotificationCenter& center = ZWNotificationCenter::defaultCenter();
    // Posts the patch-modified notification with the guide flag, then makes the edited screen the
    // selected project node, then signals a focus change.
    center.post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_fragment->tiledPatch().get()),
                {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                 {QStringLiteral("screenGuidesWereModified"), true}});
    center.post(kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_doc),
                {{QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(m_fragment->sharedAs<ZWObject>())}}});
    center.post(kQBTDocumentFocusElementDidChangeNotification, ZWObjectRef(m_doc));
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_vendrilView)
        m_vendrilView->update();
}

void QBTCanvasViewController::_removedReferencesToScreenGuide(const std::shared_ptr<QBTScreenGuide>& guide,
                                                              QBTFragment& screen,
                                                              QList<std::shared_ptr<QBTClipBaseElement>>* changed)
{
    if (!guide)
        return;
    QBTAppPatchRootNode* root = rootNodeOf(m_doc);
    // Uses the root's default format when there is a root, and the screen's own otherwise. The
    // rule's plain offset is converted on that format.
    const QBTMobileScreenFormat defaultFormat = root ? root->defaultScreenFormat() : screen.defaultScreenFormat();
    // The offset from the screen's edge, in points, of an edge `fromGuide` points past the guide on
    // `format`: right and bottom rules measure from the far edge of the layout box.
    auto screenOffset = [&](double fromGuide, quint64 edge, QBTMobileScreenFormat format) {
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
        double span = 0;
        const double position = guide->computedPositionForScreenFormat(format, &span);
        // For example, with 2 pixels per point, a guide at 200 pixels and an offset of 10, the
        // left edge lies 110 points from the screen edge. For a right edge with span 750, the
        // result is 110 − 375 = −265.
        double points = position / ppp + fromGuide;
        if (edge == QBTLayoutEdgeRight || edge == QBTLayoutEdgeBottom)
            points -= span / ppp;
        return points;
    };
    // Each rule that refers to the guide becomes a screen rule whose offset keeps the edge where
    // the guide put it.
    for (const QBTClipBaseElementPtr& element : elementsOf(screen)) {
        bool touched = false;
        const QList<QBTLayoutRulePtr> rules = element->layoutRules();
        for (qsizetype i = rules.size() - 1; i >= 0; --i) {
            const QBTLayoutRulePtr& rule = rules[i];
            if (!refersTo(*rule, guide))
                continue;
            touched = true;
            const quint64 edge = rule->affectedEdge();
            // Each overridden format is converted against the guide's position on that format. A
            // format whose value getDouble cannot read keeps the copied value.
            if (const QBTScreenFormatPropertyOverridePtr override = rule->pointOffsetFromConstrainerOverride()) {
                auto converted = std::static_pointer_cast<QBTScreenFormatPropertyOverride>(override->copyObject());
                for (const QBTMobileScreenFormat format : override->overriddenScreenFormats()) {
                    double points = 0;
                    if (override->getDouble(&points, format))
                        converted->setDouble(screenOffset(points, edge, format), format);
                }
                // The converted copy replaces the override instead of editing the old object in
                // place.
                rule->setPointOffsetFromConstrainerOverride(converted);
            }
            rule->setPointOffsetFromConstrainer(screenOffset(rule->pointOffsetFromConstrainer(), edge, defaultFormat));
            // The rule no longer refers to the guide, so a later refersTo check skips it.
            rule->setConstrainer(QBTLayoutConstrainerScreen);
            rule->setCustomConstrainer(nullptr);
        }
        // Each touched element is listed once. Callers passing null do not get the list.
        if (touched && changed && !changed->contains(element))
            changed->append(element);
    }
}

// Does nothing without an undo manager or a before state.
void QBTCanvasViewController::registerKeylineUndo(const std::shared_ptr<QBTCanvasKeylineState>& before,
                                                  const QString& name)
{
    ZWUndoManager* undo = m_doc ? m_doc->undoManager() : nullptr;
    if (!undo || !before)
        return;
    // A QPointer lets the action run after the controller is gone. The state is still restored,
    // but no reverse step is registered.
    QPointer<QBTCanvasViewController> canvas(this);
    // The state is the action's target, kept alive by the action while the step is on the stack.
    undo->registerUndo(ZWObjectRef(before.get()), [canvas, before, name](const QVariant&) {
        // Reads the present state before restoring, and registers it as the reverse step, so undo
        // and redo swap back and forth between the two states.
        const std::shared_ptr<QBTCanvasKeylineState> now = before->current();
        before->restore();
        if (!canvas)
            return;
        // The guide selection is cleared because restored guides may not match it.
        canvas->m_selectedScreenGuides.clear();
        canvas->registerKeylineUndo(now, name);
        canvas->screenGuidesDidChange();
    });
    undo->setActionName(name);
}

void QBTCanvasViewController::screenGuidesDidChange()
{
    // Does nothing without an edited screen.
    if (!m_fragment)
        return;
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(m_fragment->tiledPatch().get()),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                                                {QStringLiteral("screenGuidesWereModified"), true}});
    // Lays out all clips again, since rules tied to the guides may have moved.
    _performClipLayoutAndNotifyOfClips(std::nullopt);
    if (m_vendrilView)
        m_vendrilView->update();
}

// --- keylines and alignment from the quick tools' menus

QRectF QBTCanvasViewController::_calcLayoutBoundsForElements(const QList<std::shared_ptr<QBTClipBaseElement>>& elements,
                                                             QBTMobileScreenFormat format) const
{
    // The result is in pixels on the given format. It is empty when there are no elements or no
    // edited screen.
    if (elements.isEmpty() || !m_fragment)
        return {};
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const QSizeF screenSize = m_fragment->renderSizeForFormat(format).value_or(QSizeF());
    // Only rules that follow the layout flow on this edge advance the running flow position; the
    // other axis never touches it.
    const quint64 flowEdge = m_fragment->layoutIsHorizontal() ? QBTLayoutEdgeLeft : QBTLayoutEdgeTop;
    // Elements in the flow stack from 0 in the order given, counting only these elements.
    double flow = 0;
    // The extremes start inverted, so the first element sets them. They stay inverted only when
    // every element was null.
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    // Returns null for rules that are not custom-constrained or whose constrainer is not a screen
    // guide.
    auto guideOf = [](const QBTLayoutRulePtr& rule) {
        return rule && rule->constrainer() == QBTLayoutConstrainerCustom
                   ? std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer())
                   : nullptr;
    };
    // One axis: the near and far rules, the element's extent in points and the screen's in pixels.
    auto span = [&](const QBTClipBaseElement& element, quint64 nearEdge, quint64 farEdge, double extent,
                    double screenExtent) {
        // The near edge is placed from a guide, from the flow, or at 0 for other constrainers, and
        // then the offset is added.
        const QBTLayoutRulePtr nearRule = element.priorityRuleForEdge(nearEdge);
        const double nearOffset = nearRule ? nearRule->pointOffsetFromConstrainer() : 0;
        double nearPos = 0;
        if (const auto guide = guideOf(nearRule))
            nearPos = guide->computedPositionForScreenFormat(format);
        else if (nearRule && nearRule->constrainer() == QBTLayoutConstrainerLayoutFlow && nearEdge == flowEdge) {
            nearPos = flow;
            // For example, with 2 pixels per point, offsets of 10 and 20, and widths of 100 and
            // 50: the first element starts at 20 and the flow moves to 220; the second starts at
            // 260 and the flow moves to 360.
            flow += (nearOffset + extent) * ppp;
        }
        nearPos += nearOffset * ppp;
        double farPos = nearPos + extent * ppp;
        // A far rule fixes the far edge to a guide or to the screen's extent plus its offset,
        // overriding near + extent. Without a near rule, the near edge is set back from the far
        // edge by the extent.
        if (const QBTLayoutRulePtr farRule = element.priorityRuleForEdge(farEdge)) {
            const auto guide = guideOf(farRule);
            farPos = (guide ? guide->computedPositionForScreenFormat(format) : screenExtent) +
                     farRule->pointOffsetFromConstrainer() * ppp;
            if (!nearRule)
                nearPos = farPos - extent * ppp;
        }
        return std::pair{nearPos, farPos};
    };
    for (const QBTClipBaseElementPtr& element : elements) {
        if (!element)
            continue;
        const QSizeF size = element->contentSizeInPoints();
        const auto [left, right] = span(*element, QBTLayoutEdgeLeft, QBTLayoutEdgeRight, size.width(), screenSize.width());
        const auto [top, bottom] = span(*element, QBTLayoutEdgeTop, QBTLayoutEdgeBottom, size.height(), screenSize.height());
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, top);
        maxY = std::max(maxY, bottom);
    }
    // Reached only when every element was null.
    if (minX > maxX)
        return {};
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

// Keeps the selected layers that are clip elements, in selection order.
QList<std::shared_ptr<QBTClipBaseElement>> QBTCanvasViewController::selectedElementsForLayout() const
{
    QList<QBTClipBaseElementPtr> elements;
    for (const std::shared_ptr<VivuLayer>& layer : m_selectedLayers)
        if (auto element = std::dynamic_pointer_cast<QBTClipBaseElement>(layer))
            elements.append(element);
    return elements;
}

namespace {

// A menu item's represented object.
QVariant representedObjectOf(QObject* sender)
{
    // Uses a QAction's data, otherwise the sender's representedObject property, and returns an
    // invalid value for a null sender.
    if (const auto* action = qobject_cast<QAction*>(sender))
        return action->data();
    return sender ? sender->property("representedObject") : QVariant();
}

QString commandOf(QObject* sender)
{
    const QVariant data = representedObjectOf(sender);
    // A ZWObject names its command through its description; any other value is read as a string.
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(data))
        return object->description();
    return data.toString();
}

QVariantList variantsOf(const QList<QBTClipBaseElementPtr>& elements)
{
    QVariantList list;
    for (const QBTClipBaseElementPtr& element : elements)
        list.append(ZWVariant(std::static_pointer_cast<ZWObject>(element)));
    return list;
}

// Puts the element's edge on the guide: its rule for the edge is replaced by one on the guide at 0.
void attachEdgeToGuide(QBTClipBaseElement& element, quint64 edge, const QBTScreenGuidePtr& guide)
{
    // Only the edge's priority rule is replaced; any other rules on that edge stay.
    if (const QBTLayoutRulePtr old = element.priorityRuleForEdge(edge))
        element.removeLayoutRule(old);
    const QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerCustom);
    rule->setCustomConstrainer(guide);
    rule->setPointOffsetFromConstrainer(0);
    element.addLayoutRule(rule);
}

// Replaces the edge's priority rule with a screen rule from layoutRuleForScreenEdge.
void pinEdgeToScreen(QBTClipBaseElement& element, quint64 edge)
{
    if (const QBTLayoutRulePtr old = element.priorityRuleForEdge(edge))
        element.removeLayoutRule(old);
    element.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(edge));
}

} // namespace

void QBTCanvasViewController::newKeylineFromQuickTools(QObject* sender)
{
    if (!m_fragment)
        return;
    const QList<QBTClipBaseElementPtr> selection = selectedElementsForLayout();
    const QString command = commandOf(sender);
    // Any other command changes nothing and only lays the selection out again.
    if (command != QLatin1String("newKeylineFromLeftEdge") && command != QLatin1String("newKeylineFromRightEdge") &&
        command != QLatin1String("newKeylineAtHorizontalCenter")) {
        _performClipLayoutAndNotifyOfClips(variantsOf(selection));
        return;
    }
    const QBTMobileScreenFormat format = m_fragment->screenFormatInEditing();
    // An empty selection gives an empty rectangle, so the keyline lands at x = 0.
    const QRectF bounds = _calcLayoutBoundsForElements(selection, format);
    // For example, with bounds at x = 40 and width 200, the keyline goes at 40 from the left edge,
    // 240 from the right edge, or 140 at the centre.
    const double x = command == QLatin1String("newKeylineFromLeftEdge")    ? bounds.x()
                     : command == QLatin1String("newKeylineFromRightEdge") ? bounds.x() + bounds.width()
                                                                           : bounds.x() + 0.5 * bounds.width();
    // Captures the screen's guide list and each selected element before the guide is added and
    // their rules are replaced.
    auto before = std::make_shared<QBTCanvasKeylineState>();
    before->addScreen(*m_fragment);
    for (const QBTClipBaseElementPtr& element : selection)
        before->addElement(element);

    const QBTScreenGuidePtr guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(x, format);
    // The count includes master guides. With three guides already present, the new guide is
    // "Keyline 4".
    guide->setName(QStringLiteral("Keyline %1").arg(m_fragment->screenGuidesIncludingMaster().size() + 1));
    m_fragment->addScreenGuide(guide);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification,
                                               ZWObjectRef(m_fragment->tiledPatch().get()),
                                               {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)},
                                                {QStringLiteral("screenGuidesWereModified"), true}});
    // The centre command attaches the left edge and turns centring on; the other two commands turn
    // centring off.
    const quint64 edge = command == QLatin1String("newKeylineFromRightEdge") ? QBTLayoutEdgeRight : QBTLayoutEdgeLeft;
    for (const QBTClipBaseElementPtr& element : selection) {
        attachEdgeToGuide(*element, edge, guide);
        element->setCenterContentOnLeftEdge(command == QLatin1String("newKeylineAtHorizontalCenter"));
    }
    registerKeylineUndo(before, QStringLiteral("Create Keyline"));
    _performClipLayoutAndNotifyOfClips(variantsOf(selection));
}

void QBTCanvasViewController::alignFromQuickTools(QObject* sender)
{
    if (!m_fragment)
        return;
    const QList<QBTClipBaseElementPtr> selection = selectedElementsForLayout();
    // Only elements are captured: the guide lists are not changed by aligning.
    auto before = std::make_shared<QBTCanvasKeylineState>();
    for (const QBTClipBaseElementPtr& element : selection)
        before->addElement(element);
    const QVariant data = representedObjectOf(sender);
    if (const auto guide = ZWObjectFromVariant<QBTScreenGuide>(data)) {
        // A guide parallel to the x axis takes top edges, and any other guide takes left edges. A
        // tag of 1 turns centring on.
        const quint64 edge = guide->isParallelToXAxis() ? QBTLayoutEdgeTop : QBTLayoutEdgeLeft;
        const bool centre = sender->property("tag").toLongLong() == 1;
        for (const QBTClipBaseElementPtr& element : selection) {
            attachEdgeToGuide(*element, edge, guide);
            element->setCenterContentOnLeftEdge(centre);
        }
    } else if (commandOf(sender) == QLatin1String("leftAndRightEdgesToScreen")) {
        for (const QBTClipBaseElementPtr& element : selection) {
            pinEdgeToScreen(*element, QBTLayoutEdgeLeft);
            pinEdgeToScreen(*element, QBTLayoutEdgeRight);
            element->setCenterContentOnLeftEdge(false);
        }
    } else {
        // Any command other than leftEdgeToScreen pins the right edge. The rule on the opposite
        // edge is then removed, so only one side stays pinned.
        const bool left = commandOf(sender) == QLatin1String("leftEdgeToScreen");
        const quint64 edge = left ? QBTLayoutEdgeLeft : QBTLayoutEdgeRight;
        const quint64 opposite = left ? QBTLayoutEdgeRight : QBTLayoutEdgeLeft;
        for (const QBTClipBaseElementPtr& element : selection) {
            pinEdgeToScreen(*element, edge);
            element->setCenterContentOnLeftEdge(false);
            if (const QBTLayoutRulePtr old = element->priorityRuleForEdge(opposite))
                element->removeLayoutRule(old);
        }
    }
    // No undo step is registered for an empty selection, but layout still runs.
    if (!selection.isEmpty())
        registerKeylineUndo(before, QStringLiteral("Align"));
    _performClipLayoutAndNotifyOfClips(variantsOf(selection));
}
