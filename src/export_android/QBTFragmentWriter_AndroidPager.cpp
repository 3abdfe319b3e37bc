/*
 * Forwards a tabbed Android fragment export to a new QBTPagingFragmentWriter_Android, handing it
 * this writer's current fragment along with the descriptions, class name, data sheet, exporter and
 * error.
 */
#include "QBTFragmentWriter_Android.h"

#include "QBTPagingFragmentWriter_Android.h"

bool QBTFragmentWriter_Android::exportFragmentDescsAsTabbedAndroidFragment(const QList<QBTAndroidFragmentDesc>& descs,
                                                                           const QString& className,
                                                                           const TBNNodePtr& dataSheet,
                                                                           QBTAppExporter* exporter, ZWError* error)
{
    // The paging writer is a temporary made for each call, so nothing it holds carries over from
    // one export to the next.
    return QBTPagingFragmentWriter_Android().exportFragmentDescs(descs, className, dataSheet, fragment(), exporter, error);
}
