/*
 * Builds and drives the map-section inspector panel. It registers the panel layout once, loads it,
 * binds three outlets, and wires Return in the name field to renaming and the button to unpacking.
 * Renaming checks the typed name against the section's graph, applies it, registers an undo that
 * hands the old name to the base class's property-undo path, and posts the graph-modified
 * notification with the section listed as modified. Unpacking records the member nodes, removes
 * them, rebuilds fragment-link connections and registers an add-back step. replayContents then
 * alternates adding and removing, registering the opposite step each time, so undo and redo keep
 * chaining.
 */
#include "QBTMapSectionInspector.h"

#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "QBTMapSectionContents.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNotifications.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

const QString QBTMapSectionInspector::kInterfaceFileName = QStringLiteral("MapSectionProperties");
const QString QBTMapSectionInspector::kRenameActionName = QStringLiteral("Set Map Section Name");
const QString QBTMapSectionInspector::kUnpackActionName = QStringLiteral("Unpack Map Section Contents");

namespace {

// Keys of the undo records built here: the rename record carries target, property and value, and
// the unpack record carries target and nodes, which replayContents reads back.
const QString kTargetKey = QStringLiteral("target");
const QString kNodesKey = QStringLiteral("nodes");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");

// Lays out the 260×84 panel in code; the object names given here must match the outlet names
// listed in registerInterfaceFile and looked up in the constructor.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 84));
    root->setObjectName(QBTMapSectionInspector::kInterfaceFileName);
    label(root, QStringLiteral("Name"), QRect(8, 9, 50, 17));
    make<QLineEdit>(root, "name", QRect(60, 6, 192, 22));
    make<QLabel>(root, "contentsInfo", QRect(60, 32, 192, 17));
    make<QPushButton>(root, "unpackButton", QRect(60, 56, 192, 22))->setText(QStringLiteral("Unpack Section Contents"));
    return root;
}

// Registers before loading so the first inspector finds the file; it runs inside the base-class
// initializer, before any member exists.
QWidget* loadPanel()
{
    QBTMapSectionInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(QBTMapSectionInspector::kInterfaceFileName);
}

} // namespace

void QBTMapSectionInspector::registerInterfaceFile()
{
    // call_once lets every constructor call this while the file is registered only on the first.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("name"), QStringLiteral("contentsInfo"), QStringLiteral("unpackButton")}, {}},
                                       buildPanel);
    });
}

// Each outlet can come back null if the loaded view lacks that name, which is why every use below
// checks it first.
QBTMapSectionInspector::QBTMapSectionInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    m_name = outlet<QLineEdit>(view(), "name");
    m_contentsInfo = outlet<QLabel>(view(), "contentsInfo");
    m_unpackButton = outlet<QAbstractButton>(view(), "unpackButton");
    if (m_name)
        connect(m_name, &QLineEdit::returnPressed, this, [this] { setNameAction(); });
    if (m_unpackButton)
        connect(m_unpackButton, &QAbstractButton::clicked, this, [this] { unpackAction(); });
}

QBTMapSectionInspector::~QBTMapSectionInspector() = default;

// Null when nothing is inspected or the inspected object is not a map section; callers treat null
// as "nothing to show or edit".
QBTProjectMapSection* QBTMapSectionInspector::section() const
{
    return dynamic_cast<QBTProjectMapSection*>(inspectedObject());
}

void QBTMapSectionInspector::updateDisplay()
{
    QBTProjectMapSection* section = this->section();
    if (m_name)
        m_name->setText(section && !section->name().isEmpty() ? section->name() : QStringLiteral("(no name)"));
    if (m_contentsInfo)
        m_contentsInfo->setText(QBTMapSectionContents::ofSection(section).inspectorLine());
    if (m_unpackButton)
        m_unpackButton->setEnabled(section && !section->allNodes().isEmpty());
}

// Does nothing for a section without a graph; "sender" is always this inspector, and only renames
// add the section under "modifiedNodes".
void QBTMapSectionInspector::postChange(QBTProjectMapSection* section, bool named)
{
    QBTAppPatch* graph = section ? section->appPatch() : nullptr;
    if (!graph)
        return;
    QVariantMap info{{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}};
    if (named)
        info.insert(QStringLiteral("modifiedNodes"), QVariantList{strongVariant(section)});
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph), info);
}

void QBTMapSectionInspector::setNameAction()
{
    // Ends editing in any widget of the inspector's window before the field's text is read.
    if (QWidget* focused = QApplication::focusWidget(); focused && view() && focused->window() == view()->window())
        focused->clearFocus();
    QBTProjectMapSection* section = this->section();
    if (!section || !m_name)
        return;
    const QString typed = m_name->text();
    // Empty text or the current name ends here without any change or undo step.
    if (typed.isEmpty() || typed == section->name())
        return;
    QBTAppPatch* graph = section->appPatch();
    // validateNodeName may return a different name than typed; without a graph the typed text is
    // used unchanged.
    const QString valid = graph ? graph->validateNodeName(typed, 0, section) : typed;
    // The record holds the old name, so it has to be built before setName replaces it; undo then
    // restores that value.
    const QVariantMap record{{kTargetKey, QVariant::fromValue(ZWObjectRef(section))}, {kPropertyKey, QStringLiteral("name")},
                             {kValueKey, section->name()}};
    section->setName(valid);
    // Without a document or undo manager the rename still applies, just with no undo step.
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        doc->undoManager()->registerUndo(this, &VivuInspector::setPropertyFromUndo, record);
        doc->undoManager()->setActionName(kRenameActionName);
    }
    updateDisplay();
    postChange(section, true);
}

void QBTMapSectionInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    // The base class runs first so the restored name is in place before refreshing; every section
    // among the targets is posted, shown or not.
    VivuInspector::runFollowUps(targets, followUps);
    // A name put back by undo or redo shows on the map and here.
    for (ZWObject* target : targets) {
        if (auto* section = dynamic_cast<QBTProjectMapSection*>(target)) {
            if (section == this->section())
                updateDisplay();
            postChange(section, true);
        }
    }
}

void QBTMapSectionInspector::unpackAction()
{
    QBTProjectMapSection* section = this->section();
    // Same condition that disables the button, so a direct call on an empty section changes
    // nothing.
    if (!section || section->allNodes().isEmpty())
        return;
    // The list is copied first because removeProjectNode changes the section's own list while the
    // loop walks this copy.
    const QList<TBNNodePtr> nodes = section->allNodes();
    QVariantList recorded;
    for (const TBNNodePtr& node : nodes)
        recorded.append(strongVariant(node.get()));
    const QVariantMap record{{kTargetKey, strongVariant(section)}, {kNodesKey, recorded}};
    // All members are recorded before any is removed, so the record lists the full set even if
    // removal affects later lookups.
    for (const TBNNodePtr& node : nodes)
        section->removeProjectNode(node);
    // Runs after removal so connections are rebuilt against the map without the section's members.
    if (QBTAppPatch* graph = section->appPatch())
        graph->recreateConnectionsForFragmentLinks();
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        // The undo puts the same nodes back through replayContents with add set.
        doc->undoManager()->registerUndo(this, &QBTMapSectionInspector::_addNodesToSectionFromUndo, record);
        doc->undoManager()->setActionName(kUnpackActionName);
    }
    updateDisplay();
    // Unpacking posts without "modifiedNodes", unlike a rename.
    postChange(section, false);
}

// With add true it re-adds the recorded nodes and registers removal as the inverse; with add false
// the reverse. A section that no longer resolves ends the chain with no step registered.
void QBTMapSectionInspector::replayContents(const QVariantMap& record, bool add)
{
    const auto section = ZWObjectFromVariant<QBTProjectMapSection>(record.value(kTargetKey));
    if (!section)
        return;
    for (const QVariant& value : record.value(kNodesKey).toList()) {
        const auto node = ZWObjectFromVariant<TBNNode>(value);
        if (add)
            section->addProjectNode(node); // a member deleted from the project meanwhile is refused
        else
            section->removeProjectNode(node);
    }
    // The inverse reuses the same record, so each undo and redo refers to the same nodes.
    if (QBTDocument* doc = document(); doc && doc->undoManager()) {
        if (add)
            doc->undoManager()->registerUndo(this, &QBTMapSectionInspector::_deleteNodesFromSectionFromUndo, record);
        else
            doc->undoManager()->registerUndo(this, &QBTMapSectionInspector::_addNodesToSectionFromUndo, record);
    }
    // As unpacking does: links into the members are drawn to the block that now stands for them.
    if (QBTAppPatch* graph = section->appPatch())
        graph->recreateConnectionsForFragmentLinks();
    // Only the shown section refreshes the panel, but the change is posted for any section.
    if (section.get() == this->section())
        updateDisplay();
    postChange(section.get(), false);
}

// Undo of unpacking, and redo of a removal.
void QBTMapSectionInspector::_addNodesToSectionFromUndo(const QVariantMap& record)
{
    replayContents(record, true);
}

// Redo of unpacking.
void QBTMapSectionInspector::_deleteNodesFromSectionFromUndo(const QVariantMap& record)
{
    replayContents(record, false);
}
