#include "QBTFragmentWriter_Android.h"

#include "QBTAppExporter.h"
#include "ZWError.h"
#include "ZWStringFormat.h"

bool QBTFragmentWriter_Android::exportFragmentDescsAsTabbedAndroidFragment(const QList<QBTAndroidFragmentDesc>&,
                                                                           const QString& className, const TBNNodePtr&,
                                                                           QBTAppExporter*, ZWError* error)
{
    return ZWError::set(error, ZWError(kQBTAppExportErrorDomain, kQBTAppExportScreenWriterError,
                                       ZWFormat(QStringLiteral("The paging fragment %@ was not written: paging "
                                                               "fragments are not written yet."),
                                                className)));
}
