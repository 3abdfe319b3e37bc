#pragma once

#include "QBTScreenExportServices.h"
#include "ZWError.h"

#include <QString>

class QBTAppExporter;
class QBTFragment;

// What the screen kinds share when they write themselves (QBTScreenExportSupport.cpp).

// A failed step of a screen's export: `error` (when given) receives `cause`, or, when the cause is empty,
// an error of kQBTAppExportErrorDomain with `code` saying that `what` failed for the screen; the run's
// error slot keeps it as well (the exporters call the hooks without an error pointer). Always false.
bool QBTFailScreenExport(QBTAppExporter* exporter, const QBTFragment& screen, ZWError* error, const ZWError& cause,
                         int code, const QString& what);

// The iOS exporter's class prefix, "" when the exporter names no classes.
QString QBTIOSClassPrefixOfExporter(QBTAppExporter* exporter);

// An iOS class name up to its first "ViewController" (the whole name without one).
QString QBTIOSBaseClassName(const QString& className);

// The screen's Android activity (A = activityClassNameForFragment, recorded with
// fragmentUsesAndroidActivity), hosting `fragmentClassName`: a drawer activity when `drawers` is not empty,
// else a plain one with the exporter's onStart code. False (error filled) when the writer fails.
bool QBTWriteAndroidActivity(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                             const QString& fragmentClassName, const QList<TBNNodePtr>& drawers,
                             QBTAppExporter* exporter, ZWError* error);

// A new view controller writer of the exporter, given the screen, writes the elements as `className`.
// False (error filled) when the exporter has no writer or the writer fails.
bool QBTWriteIOSViewController(QBTFragment& screen, const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                               const std::optional<QVariantMap>& associatedData, bool isMultipage,
                               QBTAppExporter* exporter, ZWError* error);
// The same for an Android fragment, and for a paging (tabbed) fragment of the records.
bool QBTWriteAndroidFragment(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                             const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                             QBTAppExporter* exporter, ZWError* error);
bool QBTWriteAndroidPagingFragment(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                                   const QList<QBTAndroidFragmentDesc>& descs, const QString& className,
                                   const TBNNodePtr& dataSheet, QBTAppExporter* exporter, ZWError* error);

// The Android services of the exporter, or none with the error filled.
QBTAndroidScreenExportServices* QBTAndroidServicesOfExporter(QBTAppExporter* exporter, const QBTFragment& screen,
                                                             ZWError* error);
// The iOS writer factory of the exporter, or none with the error filled.
QBTIOSScreenWriterFactory* QBTIOSWriterFactoryOfExporter(QBTAppExporter* exporter, const QBTFragment& screen,
                                                         ZWError* error);
