#pragma once

#include "QBTClipBaseElementExport.h"

class QBTNavBarClip;

// The navigation bar's export: the screen writers write the bar themselves, so the element writes nothing.
class QBTNavBarClipExport : public QBTClipBaseElementExport {
public:
    using Model = QBTNavBarClip;
    explicit QBTNavBarClipExport(QBTNavBarClip& clip);

    bool shouldExportWithExporter(QBTAppExporter*) const override { return false; }
};
