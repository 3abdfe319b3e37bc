#pragma once

#include "VivuInspector.h"

class QCheckBox;
class VivuAudioElement;

// The "Audio Settings" panel of an audio element: whether the published audio is preloaded and whether
// it is exported uncompressed; each box one undo step. Main thread only.
class VivuAudioElementInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "AudioElementProperties"
    static void registerInterfaceFile();

    explicit VivuAudioElementInspector(QObject* parent = nullptr);
    ~VivuAudioElementInspector() override;

    VivuAudioElement* inspectedElement() const;

    QCheckBox* preloadCheckBox() const { return m_preload; }
    QCheckBox* includeUncompressedCheckBox() const { return m_uncompressed; }

    void updateDisplay() override;

    void togglePreloadAction(QObject* sender);
    void toggleIncludeUncompressedAction(QObject* sender);

private:
    QCheckBox* m_preload = nullptr;
    QCheckBox* m_uncompressed = nullptr;
};
