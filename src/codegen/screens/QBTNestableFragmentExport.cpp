/*
 * Exports a nestable screen on Android as one fragment only, with no hosting activity and no
 * tabbed fragment, unlike the menu export it derives from.
 */
#include "QBTNestableFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTNestableFragment.h"
#include "QBTScreenExportSupport.h"

QBTNestableFragmentExport::QBTNestableFragmentExport(QBTNestableFragment& screen)
    : QBTMenuFragmentExport(screen), m_screen(screen)
{
}

bool QBTNestableFragmentExport::exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter,
                                                          ZWError* error)
{
    // The screen is laid out in its default format before its clips are collected and written.
    m_screen.performClipLayoutForFormat(m_screen.defaultScreenFormat());
    QBTAndroidScreenExportServices* services = QBTAndroidServicesOfExporter(exporter, m_screen, error);
    if (!services)
        return false;
    return QBTWriteAndroidFragment(m_screen, *services, clipsToExportWithExporter(exporter), className, exporter,
                                   error);
}
