/*
 * Shared steps that every screen export uses to reach the exporter's writers and to report
 * failures the same way. A writer is found by casting the exporter to the service interface it
 * needs. Each write makes a fresh writer, gives it the screen and runs it with a local error. On
 * failure that error, or a generic one naming the step, goes to QBTFailScreenExport, which logs
 * it, records it on the exporter and fills the caller's error.
 */
#include "QBTScreenExportSupport.h"

#include "QBTAppExporter.h"
#include "QBTFragment.h"
#include "QBTPlatformExporterNames.h"
#include "ZWLog.h"

bool QBTFailScreenExport(QBTAppExporter* exporter, const QBTFragment& screen, ZWError* error, const ZWError& cause,
                         int code, const QString& what)
{
    // The writer's own error wins. A generic message is built only when the cause is null, e.g.
    // "The screen 'Home' could not be exported: writing the fragment HomeFragment failed."
    const ZWError failure = !cause.isNull()
                                ? cause
                                : ZWError(kQBTAppExportErrorDomain, code,
                                          ZWFormat(QStringLiteral("The screen '%@' could not be exported: %@ failed."),
                                                   screen.name(), what));
    ZWLog(QStringLiteral("** screen '%@': %@"), screen.name(), failure.description);
    // With a null exporter the failure is still logged and `error` still filled; only the run
    // record is skipped.
    if (exporter)
        exporter->recordRunError(failure);
    return ZWError::set(error, failure);
}

QString QBTIOSClassPrefixOfExporter(QBTAppExporter* exporter)
{
    // An exporter that does not implement the iOS naming interface gets an empty prefix, so
    // generated names such as "<prefix>AppDelegate" are written without one.
    const auto* names = dynamic_cast<QBTIOSExporterNames*>(exporter);
    return names ? names->classPrefix() : QString(QLatin1String(""));
}

QString QBTIOSBaseClassName(const QString& className)
{
    // E.g. "HomeViewController" and "HomeViewControllerB" both give "Home".
    const qsizetype at = className.indexOf(QLatin1String("ViewController"));
    return at < 0 ? className : className.left(at);
}

QBTAndroidScreenExportServices* QBTAndroidServicesOfExporter(QBTAppExporter* exporter, const QBTFragment& screen,
                                                             ZWError* error)
{
    auto* services = dynamic_cast<QBTAndroidScreenExportServices*>(exporter);
    // The failure is reported here, so callers only need to test for null and return.
    if (!services)
        QBTFailScreenExport(exporter, screen, error, ZWError(), kQBTAppExportScreenServiceError,
                            QStringLiteral("finding the Android screen writers"));
    return services;
}

QBTIOSScreenWriterFactory* QBTIOSWriterFactoryOfExporter(QBTAppExporter* exporter, const QBTFragment& screen,
                                                         ZWError* error)
{
    auto* factory = dynamic_cast<QBTIOSScreenWriterFactory*>(exporter);
    if (!factory)
        QBTFailScreenExport(exporter, screen, error, ZWError(), kQBTAppExportScreenServiceError,
                            QStringLiteral("finding the iOS screen writer"));
    return factory;
}

bool QBTWriteAndroidActivity(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                             const QString& fragmentClassName, const QList<TBNNodePtr>& drawers,
                             QBTAppExporter* exporter, ZWError* error)
{
    // The activity is recorded for the screen before the writer is made, so that record stays even
    // when making or running the writer fails.
    const QString activity = services.activityClassNameForFragment(&screen);
    services.fragmentUsesAndroidActivity(&screen, activity);
    const std::unique_ptr<QBTAndroidActivityWriting> writer = services.makeAndroidActivityWriter();
    if (!writer)
        return QBTFailScreenExport(exporter, screen, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("making the activity writer"));
    ZWError cause;
    bool written;
    // A drawer activity receives the drawers instead, and the exporter's onStart code is set only
    // on the plain path.
    if (!drawers.isEmpty()) {
        written = writer->exportDrawerActivityNamed(activity, fragmentClassName, drawers, exporter, &cause);
    } else {
        writer->setMethodCode_onStart(services.codeForActivityMethodNamed(QStringLiteral("onStart"), &screen));
        written = writer->exportAndroidActivityNamed(activity, fragmentClassName, exporter, &cause);
    }
    // Short-circuit: the failure is reported only when `written` is false; the writer's `cause` is
    // passed on when it filled it.
    return written || QBTFailScreenExport(exporter, screen, error, cause, kQBTAppExportScreenWriterError,
                                          ZWFormat(QStringLiteral("writing the activity %@"), activity));
}

bool QBTWriteIOSViewController(QBTFragment& screen, const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                               const std::optional<QVariantMap>& associatedData, bool isMultipage,
                               QBTAppExporter* exporter, ZWError* error)
{
    QBTIOSScreenWriterFactory* factory = QBTIOSWriterFactoryOfExporter(exporter, screen, error);
    if (!factory)
        return false;
    const std::unique_ptr<QBTIOSViewControllerWriting> writer = factory->makeIOSViewControllerWriter();
    if (!writer)
        return QBTFailScreenExport(exporter, screen, error, ZWError(), kQBTAppExportScreenServiceError,
                                   QStringLiteral("making the view controller writer"));
    // The writer is given the screen before exportClips runs.
    writer->setFragment(&screen);
    ZWError cause;
    return writer->exportClips(clips, className, associatedData, isMultipage, exporter, &cause) ||
           QBTFailScreenExport(exporter, screen, error, cause, kQBTAppExportScreenWriterError,
                               ZWFormat(QStringLiteral("writing the view controller %@"), className));
}

namespace {

// A new fragment writer given the screen, or none with the error filled.
std::unique_ptr<QBTAndroidFragmentWriting> fragmentWriter(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                                                          QBTAppExporter* exporter, ZWError* error)
{
    // Never throws away the error: a null writer has already been reported when it is returned.
    std::unique_ptr<QBTAndroidFragmentWriting> writer = services.makeAndroidFragmentWriter();
    if (writer)
        writer->setFragment(&screen);
    else
        QBTFailScreenExport(exporter, screen, error, ZWError(), kQBTAppExportScreenServiceError,
                            QStringLiteral("making the fragment writer"));
    return writer;
}

} // namespace

bool QBTWriteAndroidFragment(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                             const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                             QBTAppExporter* exporter, ZWError* error)
{
    // A null writer was already reported by fragmentWriter, so `writer &&` returns false without a
    // second error.
    const std::unique_ptr<QBTAndroidFragmentWriting> writer = fragmentWriter(screen, services, exporter, error);
    ZWError cause;
    return writer && (writer->exportClipsAsAndroidFragment(clips, className, exporter, &cause) ||
                      QBTFailScreenExport(exporter, screen, error, cause, kQBTAppExportScreenWriterError,
                                          ZWFormat(QStringLiteral("writing the fragment %@"), className)));
}

bool QBTWriteAndroidPagingFragment(QBTFragment& screen, QBTAndroidScreenExportServices& services,
                                   const QList<QBTAndroidFragmentDesc>& descs, const QString& className,
                                   const TBNNodePtr& dataSheet, QBTAppExporter* exporter, ZWError* error)
{
    const std::unique_ptr<QBTAndroidFragmentWriting> writer = fragmentWriter(screen, services, exporter, error);
    ZWError cause;
    // Same pattern as QBTWriteAndroidFragment, passing the records and the optional data sheet to
    // the tabbed writer.
    return writer && (writer->exportFragmentDescsAsTabbedAndroidFragment(descs, className, dataSheet, exporter, &cause) ||
                      QBTFailScreenExport(exporter, screen, error, cause, kQBTAppExportScreenWriterError,
                                          ZWFormat(QStringLiteral("writing the paging fragment %@"), className)));
}
