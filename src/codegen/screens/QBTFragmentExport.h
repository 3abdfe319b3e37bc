#pragma once

#include "QBTAppExportableInProject.h"
#include "QBTExportWriter.h"
#include "QBTInteractionNeighbours.h"
#include "QBTScreenExportServices.h"

#include <functional>
#include <optional>

class QBTClipBaseElement;
class QBTFragment;
using QBTClipBaseElementPtr = std::shared_ptr<QBTClipBaseElement>;

// The export code every screen has: what the exporters ask of a project object that writes classes, what
// the screen writers ask of the screen they write, and the code of the screen's own actions (refresh a
// data sheet, the two popups, delete the shown entry, clear the input fields) on iOS and Android. The
// writers of screen kinds derive from it, as the kinds do.
class QBTFragmentExport : public QBTExportWriter,
                          public QBTAppExportableInProject,
                          public QBTFragmentWriterHooks,
                          public QBTIOSFragmentActionWriting,
                          public QBTAndroidFragmentActionWriting {
public:
    using Model = QBTFragment;
    explicit QBTFragmentExport(QBTFragment& screen);
    ~QBTFragmentExport() override;

    QBTFragment& screen() const { return m_screen; }

    // Targets 1 (iOS), 2 (Android) and 0x2000 (web) are exportable. The base cannot write itself: both
    // class hooks log an invalid abstract invocation and answer NO; the kinds' writers override them. The
    // writer hooks answer nothing.
    bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const override;
    bool validateSettingsWithExporter(QBTAppExporter* exporter, QStringList* messages) override;
    bool isExportableAsStandardIOS7Control() const override { return false; }
    bool isExportableAsStandardAndroidWidget() const override { return false; }
    QString coalescedExportIOSClassNameWithPrefix(const QString&) const override { return QString(); }
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    QString customInitForIOSViewWithVarName(const QString& varName, QBTAppExporter* exporter) override;
    QString writeIOSViewDidAppearCodeWithExporter(QBTAppExporter* exporter) override;
    QString writeAndroidOnStartCodeWithExporter(QBTAppExporter* exporter) override;
    QString writeAndroidAdditionalMethodsCodeWithExporter(QBTAppExporter* exporter) override;
    // The code of the screen's own actions (publishedCustomInteractEventActions) that the step targets:
    // never null; empty for an unknown action or a target that is no action of a screen. The iOS hook
    // replaces `imports` (when given) with the imports the code needs, or leaves it alone.
    QString writeIOSActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                 QBTAppExporter* exporter, QBTClipBaseElement* fromClip,
                                                                 QString* imports) override;
    QString writeAndroidActionMethodForFragmentSpecificInteractEvent(const QBTInteractEventDescriptor& event,
                                                                     QBTAppExporter* exporter,
                                                                     QBTClipBaseElement* fromClip) override;
    // The elements an ordinary screen writes: the element of each container of displayOrderedClipContainers
    // that is not hidden by the user and that answers shouldExportWithExporter.
    QList<QBTClipBaseElementPtr> clipsToExportWithExporter(QBTAppExporter* exporter) const;
    // Whether "Clear input fields" empties the element: shown, or hidden in a container that exports its
    // hidden elements.
    static bool clipIsClearedInExport(const QBTClipBaseElement& element);
    // The clearing statements of the data-source elements that are cleared, each for its variable in the
    // class being written; `clearing` answers nothing for an element that cannot be cleared.
    QString dataClearingCode(QBTAppExporter* exporter,
                             const std::function<std::optional<QString>(QBTClipBaseElement&, const QString&)>& clearing) const;

private:
    QBTFragment& m_screen;
};
