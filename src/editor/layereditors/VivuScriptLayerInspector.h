#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QLabel;

// The "Scripted Layer" panel: what kind of script a layer's contents come from (a drawing program, HTML
// text or styled text), with the matching edit button; editing opens nothing yet. Main thread only.
class VivuScriptLayerInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ScriptLayerProperties"
    static void registerInterfaceFile();

    explicit VivuScriptLayerInspector(QObject* parent = nullptr);
    ~VivuScriptLayerInspector() override;

    QLabel* infoField() const { return m_info; }
    QAbstractButton* editButton() const { return m_edit; }

    void updateDisplay() override;
    void editScriptAction(QObject*) {}

private:
    QLabel* m_info = nullptr;
    QAbstractButton* m_edit = nullptr;
};
