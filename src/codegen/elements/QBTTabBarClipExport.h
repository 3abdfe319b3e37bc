#pragma once

#include "QBTClipBaseElementExport.h"

class QBTTabBarClip;

// The tab bar's export: device chrome, so the element writes nothing.
class QBTTabBarClipExport : public QBTClipBaseElementExport {
public:
    using Model = QBTTabBarClip;
    explicit QBTTabBarClipExport(QBTTabBarClip& clip);

    bool shouldExportWithExporter(QBTAppExporter*) const override { return false; }
};
