/*
 * Widget screens refuse every export target unless a subclass overrides canExportToTarget, as the
 * Tizen wearable export does.
 */
#include "QBTWidgetFragmentExport.h"

#include "QBTAppExporter.h"
#include "QBTWidgetFragment.h"

QBTWidgetFragmentExport::QBTWidgetFragmentExport(QBTWidgetFragment& screen)
    : QBTSequenceFragmentExport(screen), m_screen(screen)
{
}

bool QBTWidgetFragmentExport::canExportToTarget(qint64, QBTAppExporter*) const
{
    return false;
}
