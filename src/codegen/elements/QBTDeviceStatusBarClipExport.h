#pragma once

#include "QBTClipBaseElementExport.h"

class QBTDeviceStatusBarClip;

// The status bar's export: the device shows its own, so the element writes nothing.
class QBTDeviceStatusBarClipExport : public QBTClipBaseElementExport {
public:
    using Model = QBTDeviceStatusBarClip;
    explicit QBTDeviceStatusBarClipExport(QBTDeviceStatusBarClip& clip);

    bool shouldExportWithExporter(QBTAppExporter*) const override { return false; }
};
