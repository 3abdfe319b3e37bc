#pragma once

#include "QBTMenuFragmentExport.h"

class QBTNestableFragment;

// The stencil's export: on Android it hands its elements to the exporter's fragment writer and writes no
// activity; everything else is the single-page screen's.
class QBTNestableFragmentExport : public QBTMenuFragmentExport {
public:
    using Model = QBTNestableFragment;
    explicit QBTNestableFragmentExport(QBTNestableFragment& screen);

    // Lays out in the default format and hands the kept elements in display order to the exporter's
    // fragment writer, which writes a stencil as a view class.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;

private:
    QBTNestableFragment& m_screen;
};
