#pragma once

// Drawing settings of the Android export run that elements writing their own View classes follow. The
// Android exporter implements it beside QBTAppExporter; elements ask for it with dynamic_cast on the
// exporter they are given, and an exporter without it stands for the defaults (no device scaling).
class QBTAndroidDrawingSettings {
public:
    virtual ~QBTAndroidDrawingSettings() = default;
    // Whether generated drawing code scales canvas-pixel coordinates to the view's real layout size.
    virtual bool applyDeviceScalingToGraphics() const = 0;
};
