/*
 * A login gate screen: a menu screen with a password field, a gate type, a login service, targets
 * for success and failure, and the element that supplies the password. defineProperties registers
 * its archived and copied properties; copyObject and initWithCoder then restore the password
 * element, which the generic path leaves unset. makeDefaultClipContainers adds the password field
 * at the top of the scroll flow with inset layout rules. appPatchWasModified clears references to
 * nodes that left the project graph, and the gate publishes unlock and relock actions for other
 * screens to use.
 */
#include "QBTGateFragment.h"

#include "PlinthResourceDir.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTGateTextFieldClipContainer.h"
#include "QBTLayoutRule.h"
#include "QBTLoginWebService.h"
#include "QBTScreenElements.h"
#include "QBTTextFieldClip.h"
#include "TBNMutablePatch.h"
#include "ZWStringFormat.h"
#include "ZWLog.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTGateFragment, QBTMenuFragment)

const QString QBTGateFragment::kPasswordContainerName = QStringLiteral("password");
// Written true on every encode. An archive without it predates the scroll-flow placement and gets
// its ungrouped containers moved when it is decoded.
const QString QBTGateFragment::kFixPasswordFieldInFlowKey = QStringLiteral("QBT::fix::defaultPasswordFieldInScrollFlow");

namespace {

const QString kScrollFlowGroupName = QStringLiteral("Scroll Flow");
const QString kUnlockIconName = QStringLiteral("ui_button_unlock");

QImage unlockIcon()
{
    // Loaded once from the resource directory on first use; later calls return the same image.
    static const QImage icon(QStringLiteral(PLINTH_RESOURCE_DIR "/") + kUnlockIconName + QStringLiteral(".png"));
    return icon;
}

} // namespace

QBTGateFragment::QBTGateFragment(const QString& name)
    : QBTMenuFragment(name)
{
}

QBTGateFragment::~QBTGateFragment() = default;

void QBTGateFragment::defineProperties(ZWClassInfo& info)
{
    using T = QBTGateFragment;
    // Node references are archived conditionally, and only when set.
    const ZWArchiveOptions reference = ZWArchiveOptions(ZWArchiveOption::Conditional) | ZWArchiveOption::WhenSet;
    // Declared in archive order.
    info.addProperty("gateType", &T::gateType, &T::setGateType)
        .archived("QBT::gateType")
        .options({{QStringLiteral("Password"), 0}, {QStringLiteral("Web service"), 1}, {QStringLiteral("URL"), 2}});
    info.addProperty("displayFormat", &T::displayFormat, &T::setDisplayFormat).archived("QBT::gateDisplayFormat");
    info.addProperty("saveSuccessfulLoginOnDevice", &T::saveSuccessfulLoginOnDevice, &T::setSaveSuccessfulLoginOnDevice)
        .archived("QBT::saveSuccessfulLoginOnDevice");
    info.addProperty("singlePassword", &T::singlePassword, &T::setSinglePassword)
        .archived("QBT::singlePassword", ZWArchiveOption::WhenSet);
    info.addProperty("serviceURL", &T::serviceURL, &T::setServiceURL).archived("QBT::serviceURL", ZWArchiveOption::WhenSet);
    // The stored node, never a default pick.
    info.addProperty("webServiceInProject", &T::storedWebServiceInProject, &T::setWebServiceInProject)
        .archived("QBT::webServiceInProject", reference)
        .weak();
    info.addProperty("targetInProject_onSuccess", &T::targetInProject_onSuccess, &T::setTargetInProject_onSuccess)
        .archived("QBT::targetInProject::onSuccess", reference)
        .weak();
    info.addProperty("targetInProject_onFailure", &T::targetInProject_onFailure, &T::setTargetInProject_onFailure)
        .archived("QBT::targetInProject::onFailure", reference)
        .weak();
    // A copy's password element is the copy of this one (copyObject maps it).
    info.addProperty("passwordProvidingClip", &T::passwordProvidingClip, &T::setPasswordProvidingClip)
        .archived("QBT::passwordProvidingClip", reference)
        .weak()
        .notCopied();
}

QBTLoginWebService* QBTGateFragment::loginServiceOf(const ZWObjectPtr& node)
{
    return dynamic_cast<QBTLoginWebService*>(node.get());
}

// Not a plain getter. With nothing stored it searches the owner's graph, stores the first
// login-capable service it finds and returns it. With no owner, or no such node, it returns null
// and stores nothing.
QBTProjectNodePtr QBTGateFragment::webServiceInProject()
{
    if (const QBTProjectNodePtr stored = storedWebServiceInProject())
        return stored;
    if (!owner())
        return nullptr;
    for (const TBNNodePtr& node : owner()->allNodes()) {
        auto candidate = std::dynamic_pointer_cast<QBTProjectNode>(node);
        const QBTLoginWebService* service = loginServiceOf(candidate);
        if (service && service->hasLoginCapability()) {
            setWebServiceInProject(candidate);
            return candidate;
        }
    }
    return nullptr;
}

// --- containers

void QBTGateFragment::makeDefaultClipContainers()
{
    // The base containers come first, so the password container is appended after them.
    QBTMenuFragment::makeDefaultClipContainers();

    auto container = QBTClipContainer::create<QBTGateTextFieldClipContainer>();
    container->setName(kPasswordContainerName);
    container->setOwner(weak_from_this().lock());
    QList<QBTClipContainerPtr> containers = clipContainers();
    containers.append(container);
    // The whole list is set again with the new container at its end, and the container is owned by
    // this gate.
    setClipContainersFromArchive(containers);
    const QBTClipBaseElementPtr element = container->clip();
    // The placeholder and password type are set only when the container's element is a text field.
    if (auto* field = dynamic_cast<QBTTextFieldClip*>(element.get())) {
        field->setPlaceholderText(QStringLiteral("Password"));
        field->setTextFieldType(QBTTextFieldTypePassword);
    }
    // Set even when the element is null.
    setPasswordProvidingClip(element);

    // Index 0 puts the field at the top of "Scroll Flow" when that group exists; otherwise the
    // field stays ungrouped.
    if (const QBTClipContainerGroupPtr flow = clipContainerGroupNamed(kScrollFlowGroupName))
        flow->insertClipContainer(container, 0);
    clipContainersDidChange();

    if (element) {
        element->setFollowsLayoutFlow(true);
        element->setContributesToLayoutFlow(true);
        // Insets of 16 points from the left and right screen edges (the right offset is negative,
        // counted inward), and a top 16 points below the layout flow.
        auto left = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft);
        left->setPointOffsetFromConstrainer(16.0);
        auto right = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight);
        right->setPointOffsetFromConstrainer(-16.0);
        auto top = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
        top->setConstrainer(QBTLayoutConstrainerLayoutFlow);
        top->setPointOffsetFromConstrainer(16.0);
        for (const QBTLayoutRulePtr& rule : {left, right, top})
            element->addLayoutRule(rule);
    }
    // Last, so the patch reflects the new container and its rules.
    applyClipsToPatch();
}

QBTClipBaseElementPtr QBTGateFragment::firstGateTextFieldClip() const
{
    for (const QBTClipContainerPtr& container : clipContainers()) {
        if (auto field = std::dynamic_pointer_cast<QBTGateTextFieldClipContainer>(container))
            return field->clip();
    }
    return nullptr;
}

// --- project graph

void QBTGateFragment::appPatchWasModified(const ZWNotification& notification)
{
    // The base class handles the notification first. The checks below compare by identity against
    // the owner's current nodes.
    QBTMenuFragment::appPatchWasModified(notification);
    if (!owner())
        return;
    const QList<TBNNodePtr>& nodes = owner()->allNodes();
    const auto inGraph = [&nodes](const ZWObjectPtr& object) {
        return std::any_of(nodes.begin(), nodes.end(), [&](const TBNNodePtr& node) { return node.get() == object.get(); });
    };
    // Only the stored service is checked, and a dropped one is cleared so the next lookup searches
    // again.
    if (const QBTProjectNodePtr service = storedWebServiceInProject(); service && !inGraph(service))
        setWebServiceInProject(nullptr);
    if (const ZWObjectPtr target = targetInProject_onSuccess(); target && !inGraph(target))
        setTargetInProject_onSuccess(nullptr);
    if (const ZWObjectPtr target = targetInProject_onFailure(); target && !inGraph(target))
        setTargetInProject_onFailure(nullptr);
}

void QBTGateFragment::addLinkedFragmentsInSelfAndClips(const QList<QBTClipBaseElementPtr>& objects,
                                                       QSet<QBTFragment*>& set) const
{
    QBTMenuFragment::addLinkedFragmentsInSelfAndClips(objects, set);
    // Targets that are not screens, and empty targets, add nothing.
    for (const ZWObjectPtr& target : {targetInProject_onSuccess(), targetInProject_onFailure()}) {
        if (auto* screen = dynamic_cast<QBTFragment*>(target.get()))
            set.insert(screen);
    }
}

// --- actions and validation

QString QBTGateFragment::unlockDescriptionForGateType(quint64 type)
{
    // Any type other than web service or URL, including password, gets the password text.
    switch (type) {
    case QBTGateTypeWebService:
        return QStringLiteral("Sends the login entered by the user to the web server. If they check out, user will be "
                              "taken to the target you've specified for this gate.");
    case QBTGateTypeURL:
        return QStringLiteral("Sends a request to a web server. If it replies with 'OK' (HTTP status 200), user will be "
                              "taken to the target you've specified for this gate.");
    default:
        return QStringLiteral("Checks whether the user has entered the proper password. If yes, user will be taken to "
                              "the target you've specified for this gate.");
    }
}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTGateFragment::publishedCustomInteractEventActions() const
{
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTMenuFragment::publishedCustomInteractEventActions();
    // The method is const, while the actions need a non-const owner pointer.
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(weak_from_this().lock());
    const auto add = [&](const QString& identifier, const QString& name, const QString& description,
                         quint64 visibility) {
        auto action = std::make_shared<QBTCustomInteractEventAction>(identifier, self);
        action->setName(name);
        action->setDisplayDescription(description);
        action->setIcon(unlockIcon());
        action->setProjectLevelVisibility(visibility);
        actions.append(action);
    };
    // The gate's own screen sees "unlock", while other screens see "relock" to send the user back
    // to the gate.
    add(QStringLiteral("unlock"), QStringLiteral("Unlock gate"), unlockDescriptionForGateType(m_gateType),
        QBTCustomActionVisibleOnOwnerOnly);
    add(QStringLiteral("relock"), QStringLiteral("Sign out (lock gate)"),
        QStringLiteral("Return the user to the login gate (user must log in again)."),
        QBTCustomActionVisibleOnOtherScreensOnly);
    return actions;
}

// --- copy and archive

ZWObjectPtr QBTGateFragment::copyObject() const
{
    // A copy that is not a gate gives null.
    auto copy = std::dynamic_pointer_cast<QBTGateFragment>(QBTMenuFragment::copyObject());
    if (!copy)
        return nullptr;
    // The copied list keeps the order of this one, so the password element's container has the same
    // place in the copy.
    if (const QBTClipBaseElementPtr password = passwordProvidingClip()) {
        const QList<QBTClipContainerPtr> mine = clipContainers();
        const QList<QBTClipContainerPtr> theirs = copy->clipContainers();
        // The containers are matched by index. The first match sets the copy's password element,
        // and none is set when no container holds it.
        for (qsizetype i = 0; i < mine.size() && i < theirs.size(); ++i) {
            if (mine[i] && theirs[i] && QBTElementOfClipContainer(mine[i]) == password) {
                copy->setPasswordProvidingClip(QBTElementOfClipContainer(theirs[i]));
                break;
            }
        }
    }
    return copy;
}

void QBTGateFragment::encodeWithCoder(ZWCoder& coder) const
{
    QBTMenuFragment::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
    // Written after the properties, so archives from this code never take the move path on decode.
    coder.encodeBool(true, kFixPasswordFieldInFlowKey);
}

bool QBTGateFragment::initWithCoder(ZWCoder& coder)
{
    if (!QBTMenuFragment::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Gates stored before the default password field went into "Scroll Flow" kept it, and anything the
    // user added beside it, in no group: they join the flow rather than being dropped.
    if (!coder.containsValueForKey(kFixPasswordFieldInFlowKey))
        moveUngroupedClipContainersIntoScrollFlow();
    // The fallback is the first gate text field, in case the archive stored no password element.
    if (!passwordProvidingClip())
        setPasswordProvidingClip(firstGateTextFieldClip());
    return true;
}

void QBTGateFragment::moveUngroupedClipContainersIntoScrollFlow()
{
    const QList<QBTClipContainerPtr> containers = clipContainers();
    QList<QBTClipContainerPtr> ungrouped;
    QStringList names;
    // Starts at index 1, so the first container is never moved.
    for (qsizetype i = 1; i < containers.size(); ++i) {
        if (containers[i] && !groupForClipContainer(containers[i])) {
            ungrouped.append(containers[i]);
            names.append(containers[i]->name());
        }
    }
    // The names are logged even when nothing is ungrouped or no flow group exists.
    ZWLog(QStringLiteral("decoded old login gate, rotten clips: %@"), QVariant(names));
    const QBTClipContainerGroupPtr flow = clipContainerGroupNamed(kScrollFlowGroupName);
    if (ungrouped.isEmpty() || !flow)
        return;
    for (qsizetype i = 0; i < ungrouped.size(); ++i)
        flow->insertClipContainer(ungrouped[i], i);
    contentsDidChangeForClipContainerGroups();
}

QBTLoginWebService* QBTGateFragment::storedLoginService() const
{
    // Only the stored node is used, with no search, and only when the gate type is web service;
    // any other type gives null.
    return m_gateType == QBTGateTypeWebService ? loginServiceOf(storedWebServiceInProject()) : nullptr;
}
