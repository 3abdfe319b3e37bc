// The navigation side of the interact-event editor: go-to targets (screens, tabs of tab bars, pages of
// multi-page screens, switches), transitions, animation and the navigation stack, go-back animation and
// the screens shown after a web-service send.

#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionViewController.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTSequenceFragment.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"

#include <QAbstractButton>
#include <QColor>
#include <cmath>

namespace {

// Keys of the dictionaries that go-to and transition items carry. The tab and page keys come from
// the interact-event constants.
const QString kNameKey = QStringLiteral("name");
const QString kFragKey = QStringLiteral("frag");
const QString kAnimationIdKey = QStringLiteral("animationId");
const QString kAnimationPropertiesKey = QStringLiteral("animationProperties");
const QString kCustomTransitionTypeKey = QStringLiteral("customTransitionType");

// True only for menu screens in tab-bar format; null gives false.
bool isTabBar(const ZWObject* object)
{
    const auto* screen = dynamic_cast<const QBTMenuFragment*>(object);
    return screen && screen->menuFormat() == QBTMenuFormatTabBar;
}

// True only for menu screens in drawer format; null gives false.
bool isDrawer(const ZWObject* object)
{
    const auto* screen = dynamic_cast<const QBTMenuFragment*>(object);
    return screen && screen->menuFormat() == QBTMenuFormatDrawer;
}

// The multi-page screen a go-to target stands for, or none.
const QBTSequenceFragment* multiPageTarget(const ZWObject* target)
{
    // Only sequence screens exported as multi-page screens count; any other object, or null, gives
    // null.
    const auto* screen = dynamic_cast<const QBTSequenceFragment*>(target);
    return screen && screen->exportsAsMultiPageScreen() ? screen : nullptr;
}

// The screen of a target item's dictionary; none for "- No target" and items without a dictionary.
ZWObjectPtr fragOf(const ZWMenuItem* item)
{
    // A null item also gives null. Switch items carry no dictionary, so they give null as well.
    return item ? ZWObjectFromVariant(item->representedObject().toMap().value(kFragKey)) : nullptr;
}

// A missing entry counts as 1, the first tab or page; for example, an empty map gives 1.
qint64 subtargetNumber(const QVariantMap& info, const QString& key)
{
    const QVariant value = info.value(key);
    return value.isValid() ? value.toLongLong() : 1;
}

} // namespace

ZWMenuModel QBTInteractionViewController::goToTargetsMenu(const ZWMenuItem::Action& action) const
{
    ZWMenuModel menu(QStringLiteral("<goToTargets>"));
    // This item carries no object, so choosing it stores no target.
    menu.addItem(QStringLiteral("- No target")).setAction(action);
    menu.addSeparator();
    QBTAppPatch* graph = m_document ? m_document->appPatch() : nullptr;
    // Tags count up for each real target. A tag still equal to the base at the end means the
    // placeholder is needed.
    int tag = kGoToTargetsBaseTag;
    auto addTarget = [&](const QString& title, const QVariant& object) -> ZWMenuItem& {
        ZWMenuItem& item = menu.addItem(title, tag++);
        item.setAction(action);
        item.setRepresentedObject(object);
        return item;
    };
    if (graph) {
        for (const TBNNodePtr& node : graph->fragments()) {
            const auto* screen = dynamic_cast<const QBTFragment*>(node.get());
            // Drawers and nestable screens are never offered as go-to targets.
            if (!screen || isDrawer(screen) || dynamic_cast<const QBTNestableFragment*>(screen))
                continue;
            const QString title = screen->name().isEmpty() ? QStringLiteral("(untitled fragment)") : screen->name();
            // A tab bar is offered once per tab rather than as one screen.
            if (isTabBar(screen)) {
                qint64 number = 0;
                // Only containers whose first actual clip is a button count as tabs, numbered from
                // 1 in container order. Example: containers [button, label, button] on "Home" give
                // "Home - Tab 1" and "Home - Tab 2".
                for (const QBTClipContainerPtr& container : screen->clipContainers()) {
                    if (!container || !dynamic_cast<const QBTButtonClip*>(container->firstActualClip().get()))
                        continue;
                    const QString name = ZWFormat(QStringLiteral("%@ - Tab %ld"), title, ++number);
                    addTarget(name, QVariantMap{{kNameKey, name}, {kFragKey, ZWVariant(node)},
                                                {kQBTInteractEventSubtarget_TabIndex, number}});
                }
                continue;
            }
            addTarget(title, QVariantMap{{kNameKey, title}, {kFragKey, ZWVariant(node)}});
        }
        const QBTFragment* editing = m_document->fragmentInEditing();
        const QList<QBTSwitchNodePtr> switches = graph->switches();
        // Switches are left out while the edited screen is a tab bar. A null editing screen is not
        // a tab bar, so switches are still listed.
        if (!isTabBar(editing) && !switches.isEmpty()) {
            menu.addSeparator();
            for (const QBTSwitchNodePtr& node : switches) {
                // Switch items carry the switch itself, not a dictionary; this is how display and
                // selection tell them apart.
                ZWMenuItem& item = addTarget(QString(), ZWVariant(node));
                item.setRuns({{ZWFormat(QStringLiteral("Switch '%@'  "), node->name()), 10, true,
                               QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)},
                              {QStringLiteral("Runtime target"), 10, false, QColor(Qt::black)}});
            }
        }
    }
    if (tag == kGoToTargetsBaseTag)
        menu.addItem(QStringLiteral("(No targets in this project)")).setEnabled(false);
    return menu;
}

void QBTInteractionViewController::populateGoToTargetsForPopupButton(ZWPopUpButton* popup,
                                                                     const ZWMenuItem::Action& action) const
{
    if (!popup)
        return;
    // Enabled before the new menu is set, even when only the placeholder will be listed.
    popup->setEnabled(true);
    popup->setMenuModel(goToTargetsMenu(action));
}

ZWMenuModel QBTInteractionViewController::transitionsMenu() const
{
    ZWMenuModel menu(QStringLiteral("<transitions>"));
    // Custom transitions carry their type inside animationProperties. _displayGoToTarget reads it
    // back to find the matching item.
    auto custom = [](const char* type) {
        return QVariantMap{{kAnimationIdKey, kQBTAnimateAction_Custom},
                           {kAnimationPropertiesKey, QVariantMap{{kCustomTransitionTypeKey, QString::fromLatin1(type)}}}};
    };
    // The item order fixes the indices that _displayGoToTarget uses: 0 Default, 1 flip, 2 fade, 3
    // page curl.
    menu.addItem(QStringLiteral("Default")).setRepresentedObject(QVariantMap{{kAnimationIdKey, kQBTAnimateAction_Default}});
    menu.addItem(QStringLiteral("Flip horizontally")).setRepresentedObject(custom("flip"));
    menu.addItem(QStringLiteral("Fade"))
        .setRepresentedObject(QVariantMap{{kAnimationIdKey, kQBTAnimateAction_FadeIn}, {kAnimationPropertiesKey, QVariantMap()}});
    menu.addItem(QStringLiteral("Page curl")).setRepresentedObject(custom("curl"));
    return menu;
}

// --- displays

void QBTInteractionViewController::_displayGoToTarget()
{
    const QBTInteractEventDescriptor* action = m_interactEvent.get();
    if (!action)
        return;
    populateGoToTargetsForPopupButton(m_goToTargetSel, [this](const ZWMenuItem& item) { selectGoToTargetAction(item); });
    const ZWObjectPtr target = action->targetInProject();
    const QVariantMap subtarget = action->subtargetInfo();
    int selected = -1;
    // Without a popup, the loop scans an empty menu and selects nothing.
    const ZWMenuModel& menu = m_goToTargetSel ? m_goToTargetSel->menuModel() : ZWMenuModel();
    for (int i = 0; i < menu.count() && selected < 0; ++i) {
        const ZWMenuItem& item = menu.itemAt(i);
        // Switch items match only by identity with the stored target.
        if (const auto node = ZWObjectFromVariant<QBTSwitchNode>(item.representedObject())) {
            if (node == target)
                selected = i;
            continue;
        }
        // "- No target" has a null screen, so it matches a null stored target and is selected as
        // index 0.
        if (fragOf(&item) != target)
            continue;
        // For a multi-page target, the page box is shown and filled with the stored page, which
        // defaults to 1.
        if (multiPageTarget(target.get())) {
            if (m_goToStorypointBox)
                m_goToStorypointBox->show();
            if (m_goToStorypoint)
                m_goToStorypoint->setDoubleValue(double(subtargetNumber(subtarget, kQBTInteractEventSubtarget_StorypointIndex)));
            selected = i;
        } else if (isTabBar(target.get())) {
            if (item.representedObject().toMap().value(kQBTInteractEventSubtarget_TabIndex).toLongLong()
                == subtargetNumber(subtarget, kQBTInteractEventSubtarget_TabIndex))
                selected = i;
        } else {
            selected = i;
        }
    }
    if (m_goToTargetSel)
        m_goToTargetSel->setCurrentIndex(selected);

    // An empty animation id means the transition is not animated; the transition popup is then
    // disabled.
    const bool animated = !action->animationId().isEmpty();
    if (m_goToAnimationButton)
        m_goToAnimationButton->setChecked(animated);
    // Index into the transitionsMenu order. Unknown ids and types fall back to 0, Default.
    int transition = 0;
    if (animated) {
        const QString type = action->animationProperties().value(kCustomTransitionTypeKey).toString();
        if (action->animationId() == kQBTAnimateAction_FadeIn)
            transition = 2;
        else if (action->animationId() == kQBTAnimateAction_Custom && type == QLatin1String("flip"))
            transition = 1;
        else if (action->animationId() == kQBTAnimateAction_Custom && type == QLatin1String("curl"))
            transition = 3;
    }
    if (m_goToTransitionSel) {
        m_goToTransitionSel->setCurrentIndex(transition);
        m_goToTransitionSel->setEnabled(animated);
    }
    if (m_goToAddOnTopNavigationStackButton)
        m_goToAddOnTopNavigationStackButton->setChecked(action->screenStackOperation() == QBTScreenStackOperationPush);
}

void QBTInteractionViewController::_displayAfterSendTargets()
{
    const QBTInteractEventDescriptor* action = m_interactEvent.get();
    if (!action)
        return;
    populateGoToTargetsForPopupButton(m_afterSendSuccessSel,
                                      [this](const ZWMenuItem& item) { selectAfterSendOnSuccessAction(item); });
    populateGoToTargetsForPopupButton(m_afterSendFailureSel,
                                      [this](const ZWMenuItem& item) { selectAfterSendOnFailureAction(item); });
    // The success popup and the failure popup share the selection code below.
    const std::pair<ZWPopUpButton*, ZWObjectPtr> popups[] = {
        {m_afterSendSuccessSel, action->postActionTargetInProject_onSuccess()},
        {m_afterSendFailureSel, action->postActionTargetInProject_onFailure()},
    };
    for (const auto& [popup, stored] : popups) {
        if (!popup)
            continue;
        int selected = -1;
        const ZWMenuModel& menu = popup->menuModel();
        for (int i = 0; i < menu.count() && selected < 0; ++i) {
            const ZWMenuItem& item = menu.itemAt(i);
            // "- No target" stands for none; switches pick a screen only when the app runs.
            if (item.isSeparator() || !item.isEnabled() || ZWObjectFromVariant<QBTSwitchNode>(item.representedObject()))
                continue;
            // Takes the first item whose screen equals the stored one. A null stored screen
            // selects "- No target".
            if (fragOf(&item) == stored)
                selected = i;
        }
        popup->setCurrentIndex(selected);
    }
}

// --- edits

void QBTInteractionViewController::selectGoToTargetAction(const ZWMenuItem& item)
{
    if (!m_interactEvent)
        return;
    // A switch replaces only the target; the stored subtarget info is left as it is.
    if (const auto node = ZWObjectFromVariant<QBTSwitchNode>(item.representedObject())) {
        edit({{QStringLiteral("targetInProject"), ZWVariant(node)}}, QStringLiteral("Set Go To Target"));
        return;
    }
    const ZWObjectPtr target = fragOf(&item);
    QList<std::pair<QString, QVariant>> values{{QStringLiteral("targetInProject"), ZWVariant(target)}};
    // For a tab bar, the tab number is merged into the existing subtarget info, so other entries
    // such as a stored page are kept.
    if (isTabBar(target.get())) {
        QVariantMap info = m_interactEvent->subtargetInfo();
        info.insert(kQBTInteractEventSubtarget_TabIndex, item.representedObject().toMap().value(kQBTInteractEventSubtarget_TabIndex));
        values.append({QStringLiteral("subtargetInfo"), info});
    }
    edit(values, QStringLiteral("Set Go To Target"));
}

void QBTInteractionViewController::selectGoToTargetAction(ZWNumberScrubField* pageField)
{
    if (!m_interactEvent || !pageField || !m_goToTargetSel)
        return;
    const ZWObjectPtr target = fragOf(m_goToTargetSel->selectedItem());
    const QBTSequenceFragment* screen = multiPageTarget(target.get());
    const double typed = pageField->doubleValue();
    // Pages count from 1 up to the screen's pages; pages made at run time from a changing sheet have no
    // count here, so only the lower bound holds for them.
    const bool openEnded = screen && screen->makesPagesFromDataSheet();
    // Non-finite input becomes 0 and is refused; finite input is truncated toward zero, so 2.9
    // becomes page 2.
    const qint64 page = std::isfinite(typed) ? qint64(std::trunc(typed)) : 0;
    // Refused when the selected target is not multi-page, when the page is below 1, or when it is
    // above the page count, unless pages come from a sheet. Example: with 3 pages, 4 is refused.
    // The editor is then redrawn from the stored event.
    if (!screen || page < 1 || (!openEnded && page > screen->durationInClipPoints())) {
        ZWLog(QStringLiteral("** %s: refused page %@ for the target"), ZW_METHOD_NAME, pageField->text());
        updateDisplay();
        return;
    }
    QVariantMap info = m_interactEvent->subtargetInfo();
    info.insert(kQBTInteractEventSubtarget_StorypointIndex, page);
    // The target is stored again together with the page in one undo step.
    edit({{QStringLiteral("targetInProject"), ZWVariant(target)}, {QStringLiteral("subtargetInfo"), info}},
         QStringLiteral("Set Go To Page"));
}

void QBTInteractionViewController::setAnimationEnabledAction(QAbstractButton* sender)
{
    // Turning animation on sets the Default transition. Turning it off clears the id, which
    // _displayGoToTarget reads as not animated.
    if (sender)
        edit({{QStringLiteral("animationId"), sender->isChecked() ? kQBTAnimateAction_Default : QString()}},
             sender->isChecked() ? QStringLiteral("Animate Transition") : QStringLiteral("Don't Animate Transition"));
}

void QBTInteractionViewController::selectGoToTransitionAction(ZWPopUpButton* sender)
{
    const ZWMenuItem* item = sender ? sender->selectedItem() : nullptr;
    if (!item)
        return;
    // The Default item has no properties entry, so an empty map is stored for it.
    const QVariantMap transition = item->representedObject().toMap();
    ZWLog(QStringLiteral("transition: %@"), item->representedObject());
    edit({{QStringLiteral("animationId"), transition.value(kAnimationIdKey).toString()},
          {QStringLiteral("animationProperties"), transition.value(kAnimationPropertiesKey).toMap()}},
         QStringLiteral("Set Transition"));
}

void QBTInteractionViewController::setAddOnTopOfNavigationStackEnabledAction(QAbstractButton* sender)
{
    // An unchecked button stores Replace; a checked one stores Push.
    if (sender)
        edit({{QStringLiteral("screenStackOperation"),
               quint64(sender->isChecked() ? QBTScreenStackOperationPush : QBTScreenStackOperationReplace)}},
             QStringLiteral("Set Navigation Stack"));
}

void QBTInteractionViewController::selectAfterSendTarget(const ZWMenuItem& item, const QString& key)
{
    // A switch decides only at run time: it is no screen to show after the send. The popup shows the
    // stored screen again.
    if (ZWObjectFromVariant<QBTSwitchNode>(item.representedObject())) {
        updateDisplay();
        return;
    }
    // "- No target" yields a null screen, so choosing it clears the stored screen for that
    // outcome.
    edit({{key, ZWVariant(fragOf(&item))}}, QStringLiteral("Set Screen After Send"));
}

void QBTInteractionViewController::selectAfterSendOnSuccessAction(const ZWMenuItem& item)
{
    selectAfterSendTarget(item, QStringLiteral("postActionTargetInProject_onSuccess"));
}

void QBTInteractionViewController::selectAfterSendOnFailureAction(const ZWMenuItem& item)
{
    selectAfterSendTarget(item, QStringLiteral("postActionTargetInProject_onFailure"));
}
