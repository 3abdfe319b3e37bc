#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QLineEdit;
class VivuLayer;
class ZWPopUpButton;

// The event scripts of a layer: a pop-up of the events the layer supports where it lies (a content layer
// has "click" inside a canvas element), the one line of script that runs on the chosen event, and a
// button that checks the script names a scene function ("env.scene.<name>(…)"); no editor opens yet.
// The event chosen last stays chosen across inspected layers that have it. Each script edit is one undo
// step. Main thread only.
class VivuInteractionInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "InteractionProperties"
    static void registerInterfaceFile();
    static constexpr int kFirstEventTag = 1500;

    explicit VivuInteractionInspector(QObject* parent = nullptr);
    ~VivuInteractionInspector() override;

    ZWPopUpButton* eventPopUp() const { return m_events; }
    QLineEdit* scriptField() const { return m_script; }
    QAbstractButton* openScriptEditorButton() const { return m_open; }
    QString lastChosenEvent() const { return m_lastEvent; }

    void updateDisplay() override;

    void selectEventAction(const QString& event);
    void editScriptAction(QObject* sender);
    void openScriptEditorWithMatchingFunctionAction(QObject* sender);
    void showWebHelpAction(QObject*) {}
    // The undo handler of a record {"target", "eventName", "value"}.
    void setLayerEventScriptFromUndo(const QVariantMap& record);

private:
    VivuLayer* inspectedLayer() const;
    void _populateEventMenu(const QStringList& events, const QString& placeholder);
    void _displayScriptNamed(const QString& event);
    void _setScript(const QString& script, VivuLayer* layer, const QString& event);
    QString selectedEvent() const;

    ZWPopUpButton* m_events = nullptr;
    QLineEdit* m_script = nullptr;
    QAbstractButton* m_open = nullptr;
    QString m_lastEvent;
};
