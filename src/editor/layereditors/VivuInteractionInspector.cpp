/*
 * Builds and drives the event-script panel. The panel is registered once and loaded for each
 * inspector. updateDisplay fills the event pop-up with the events the inspected layer offers and
 * shows the script of the remembered or the first event. Script edits go through _setScript, which
 * records the former script for undo; each undo replay swaps the stored script with the current
 * one and registers the reverse, so undo and redo alternate through the same handler. Choosing an
 * event only changes which script is shown and remembered, not the layer.
 */
#include "VivuInteractionInspector.h"

#include "QBTDocument.h"
#include "QBTInterfaceFileBuilding.h"
#include "VivuContentLayer.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "ZWPopUpButton.h"
#include "ZWPrompter.h"
#include "ZWUndoManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

const QString kTargetKey = QStringLiteral("target");
const QString kEventKey = QStringLiteral("eventName");
const QString kValueKey = QStringLiteral("value");
// A script must begin with this prefix and have more after it to count as naming a scene function.
const QString kScenePrefix = QStringLiteral("env.scene.");

// Passed to registerFile as the builder of the panel; its object names match the outlets the
// constructor looks up.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 60));
    root->setObjectName(VivuInteractionInspector::kInterfaceFileName);
    make<ZWPopUpButton>(root, "_eventPopUp", QRect(8, 6, 244, 22));
    make<QLineEdit>(root, "_scriptField", QRect(8, 34, 200, 20));
    make<QPushButton>(root, "_openScriptEditorButton", QRect(212, 34, 40, 20))->setText(QStringLiteral("Edit"));
    return root;
}

QWidget* loadPanel()
{
    // Registering first lets load find the panel even when no inspector has registered it yet; the
    // once flag makes repeat calls harmless.
    VivuInteractionInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuInteractionInspector::kInterfaceFileName);
}

} // namespace

const QString VivuInteractionInspector::kInterfaceFileName = QStringLiteral("InteractionProperties");

void VivuInteractionInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName,
                                       {{QStringLiteral("_eventPopUp"), QStringLiteral("_scriptField"),
                                         QStringLiteral("_openScriptEditorButton")},
                                        {}},
                                       buildPanel);
    });
}

VivuInteractionInspector::VivuInteractionInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    m_events = outlet<ZWPopUpButton>(view(), "_eventPopUp");
    m_script = outlet<QLineEdit>(view(), "_scriptField");
    m_open = outlet<QAbstractButton>(view(), "_openScriptEditorButton");
    // Outlets may be missing, so each connection is made only for a control that was found; the
    // script is committed only when Return is pressed.
    if (m_script)
        connect(m_script, &QLineEdit::returnPressed, this, [this] { editScriptAction(m_script); });
    if (m_open)
        connect(m_open, &QAbstractButton::clicked, this, [this] { openScriptEditorWithMatchingFunctionAction(m_open); });
}

VivuInteractionInspector::~VivuInteractionInspector() = default;

VivuLayer* VivuInteractionInspector::inspectedLayer() const
{
    return dynamic_cast<VivuLayer*>(inspectedObject());
}

QString VivuInteractionInspector::selectedEvent() const
{
    // A disabled item is the placeholder shown when there are no events, so it yields an empty
    // name, which the actions treat as no event.
    const ZWMenuItem* item = m_events ? m_events->selectedItem() : nullptr;
    return item && item->isEnabled() ? item->title() : QString();
}

void VivuInteractionInspector::updateDisplay()
{
    VivuLayer* layer = inspectedLayer();
    // With updates disabled by the delegate or no layer inspected, nothing changes and the
    // controls keep what they showed.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    QStringList events;
    QString placeholder = QStringLiteral("No events available");
    // A content layer offers only the events its parent chain allows, and without a document or
    // patch that chain is empty; other layers offer all their event names.
    if (auto* content = dynamic_cast<VivuContentLayer*>(layer)) {
        QBTDocument* doc = document();
        VivuPatch* patch = doc ? doc->tiledPatch() : nullptr;
        const VivuParentChain parents = patch ? patch->parentsForLayer(layer).value_or(VivuParentChain()) : VivuParentChain();
        for (const QString& event : content->scriptableEventNames())
            if (content->scriptableEventNameIsAvailableWithParents(event, parents))
                events << event;
        placeholder = QStringLiteral("Events not possible within this element");
    } else {
        events = layer->scriptableEventNames();
    }
    _populateEventMenu(events, placeholder);
    const bool any = !events.isEmpty();
    for (QWidget* control : {static_cast<QWidget*>(m_events), static_cast<QWidget*>(m_script),
                             static_cast<QWidget*>(m_open)})
        if (control)
            control->setEnabled(any);
    if (!any || !m_events)
        return;
    // The last chosen event carries across layers: a layer that has it shows it, otherwise the
    // first event is chosen without changing m_lastEvent.
    if (events.contains(m_lastEvent)) {
        m_events->selectItemWithTitle(m_lastEvent);
        _displayScriptNamed(m_lastEvent);
    } else {
        m_events->setCurrentIndex(0);
        _displayScriptNamed(events.first());
    }
}

void VivuInteractionInspector::_populateEventMenu(const QStringList& events, const QString& placeholder)
{
    if (!m_events)
        return;
    ZWMenuModel menu(QStringLiteral("<events>"));
    for (int i = 0; i < events.size(); ++i) {
        // Tags start at kFirstEventTag, so the third event gets tag 1502.
        ZWMenuItem item(events.at(i), kFirstEventTag + i);
        item.setAction([this](const ZWMenuItem& chosen) { selectEventAction(chosen.title()); });
        menu.addItem(item);
    }
    // With no events, one disabled placeholder item keeps the pop-up from being empty.
    if (events.isEmpty()) {
        ZWMenuItem item(placeholder);
        item.setEnabled(false);
        menu.addItem(item);
    }
    m_events->setMenuModel(menu);
}

void VivuInteractionInspector::_displayScriptNamed(const QString& event)
{
    VivuLayer* layer = inspectedLayer();
    if (m_script)
        m_script->setText(layer ? layer->scriptForEventNamed(event) : QString());
}

void VivuInteractionInspector::selectEventAction(const QString& event)
{
    _displayScriptNamed(event);
    m_lastEvent = event;
}

void VivuInteractionInspector::editScriptAction(QObject*)
{
    VivuLayer* layer = inspectedLayer();
    const QString event = selectedEvent();
    if (!layer || event.isEmpty() || !m_script)
        return;
    _setScript(m_script->text().trimmed(), layer, event);
}

void VivuInteractionInspector::_setScript(const QString& script, VivuLayer* layer, const QString& event)
{
    // An unchanged script records no undo step; the record holds the layer and its former script,
    // read before the change.
    const QString former = layer->scriptForEventNamed(event);
    if (former == script)
        return;
    QVariantMap record{{kTargetKey, strongVariant(layer)}, {kEventKey, event}, {kValueKey, former}};
    // A null string is replaced by an empty, non-null one.
    layer->setScript(script.isNull() ? QStringLiteral("") : script, event);
    QBTDocument* doc = document();
    // Without a document or undo manager the change still happens but cannot be undone.
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr) {
        undo->registerUndo(this, &VivuInteractionInspector::setLayerEventScriptFromUndo, record);
        undo->setActionName(QStringLiteral("Edit Layer Event Script"));
    }
}

void VivuInteractionInspector::setLayerEventScriptFromUndo(const QVariantMap& record)
{
    auto* layer = dynamic_cast<VivuLayer*>(ZWObjectFromVariant(record.value(kTargetKey)).get());
    if (!layer)
        return;
    const QString event = record.value(kEventKey).toString();
    // The reverse record holds the script being replaced, so registering it below lets the next
    // undo or redo restore it.
    QVariantMap reverse = record;
    reverse.insert(kValueKey, layer->scriptForEventNamed(event));
    const QString value = record.value(kValueKey).toString();
    layer->setScript(value.isNull() ? QStringLiteral("") : value, event);
    if (layer == inspectedLayer())
        updateDisplay();
    QBTDocument* doc = document();
    if (ZWUndoManager* undo = doc ? doc->undoManager() : nullptr)
        undo->registerUndo(this, &VivuInteractionInspector::setLayerEventScriptFromUndo, reverse);
}

void VivuInteractionInspector::openScriptEditorWithMatchingFunctionAction(QObject*)
{
    VivuLayer* layer = inspectedLayer();
    const QString event = selectedEvent();
    const QString script = layer && !event.isEmpty() ? layer->scriptForEventNamed(event) : QString();
    // The alert appears when the script lacks the prefix or is the prefix alone, e.g. "alert()" or
    // "env.scene."; with no layer or event the script is empty and alerts too, while
    // "env.scene.go()" passes and nothing happens.
    if (!script.startsWith(kScenePrefix) || script == kScenePrefix) {
        ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, QStringLiteral("Function name not set"),
                                        QStringLiteral("You have not specified a function name for this event. Try "
                                                       "entering something like:\n\nenv.scene.myAction()"),
                                        {QStringLiteral("OK")}, view());
    }
    // A script that names its function: no script editor opens on it yet.
}
