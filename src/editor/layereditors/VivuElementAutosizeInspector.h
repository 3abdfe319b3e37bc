#pragma once

#include "VivuInspector.h"

class ZWSegmentedControl;

// A layer's automatic sizing and alignment: one three-segment control per axis (off; sizing with its
// variant; sizing only), stored together in "autosizeMode" (bits 1 and 4 across, 8 and 0x20 down) as
// one undo step. Main thread only.
class VivuElementAutosizeInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ElementAutosizeProperties"
    static void registerInterfaceFile();

    explicit VivuElementAutosizeInspector(QObject* parent = nullptr);
    ~VivuElementAutosizeInspector() override;

    ZWSegmentedControl* horizontalControl() const { return m_horizontal; }
    ZWSegmentedControl* verticalControl() const { return m_vertical; }

    void updateDisplay() override;
    void setAlignmentAction(QObject* sender);

    // The segment of one axis for a mode, and a mode from both axes' segments.
    static int segmentForMode(quint64 mode, bool vertical);
    static quint64 modeForSegments(int horizontal, int vertical);

private:
    ZWSegmentedControl* m_horizontal = nullptr;
    ZWSegmentedControl* m_vertical = nullptr;
};
