#pragma once

#include "QBTSequenceFragmentExport.h"

class QBTWidgetFragment;

// The export of widget screens: the app exporters write none of them (their satellite apps do).
class QBTWidgetFragmentExport : public QBTSequenceFragmentExport {
public:
    using Model = QBTWidgetFragment;
    explicit QBTWidgetFragmentExport(QBTWidgetFragment& screen);

    bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const override;

private:
    QBTWidgetFragment& m_screen;
};
