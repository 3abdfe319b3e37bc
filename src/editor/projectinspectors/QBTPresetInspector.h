#pragma once

#include "VivuInspector.h"

class QAbstractButton;
class QLineEdit;

// The "Selected Blocks" panel: saves the blocks selected on the project map, with the note typed here,
// as a project-map preset under the first free name ("Preset", then "Preset 2", "Preset 3", …). Saving
// tells the user whether the preset was written, posts the plug-ins' change with the new preset when it
// was, and registers no undo step.
//
// Main thread only.
class QBTPresetInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "PresetProperties"
    static void registerInterfaceFile();

    explicit QBTPresetInspector(QObject* parent = nullptr);
    ~QBTPresetInspector() override;

    QLineEdit* userNoteField() const { return m_note; }
    QAbstractButton* saveButton() const { return m_save; }

    // The first name no preset has.
    static QString freePresetName();
    void saveAsPresetAction();

private:
    QLineEdit* m_note = nullptr;
    QAbstractButton* m_save = nullptr;
};
