#pragma once

#include "QBTExportWriter.h"
#include "QBTIOSInteractionCodeWriting.h"
#include "QBTInteractEventSequence.h"
#include "ZWError.h"

#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <set>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTCustomInteractEventAction;
class QBTFragment;

// The export code every element has: the hooks with a base answer, which the writers of element kinds
// override (the optional hooks are interfaces of QBTElementExportHooks.h and the platform hook headers that
// kinds' writers implement), and the iOS and Android interaction code, which it hands to the interaction
// writers of src/codegen (QBTClipBaseElementIOSExport.cpp, QBTClipBaseElementAndroidExport.cpp,
// QBTClipBaseElementWebExport.cpp). Writers of
// element kinds derive from the writer of the kind's superclass, as the kinds do.
class QBTClipBaseElementExport : public QBTExportWriter, public QBTIOSInteractionCodeWriting {
public:
    using Model = QBTClipBaseElement;
    explicit QBTClipBaseElementExport(QBTClipBaseElement& clip);
    ~QBTClipBaseElementExport() override;

    QBTClipBaseElement& clip() const { return m_clip; }

    // --- answers of the base; the exporters ask them
    virtual QString coalescedExportIOSClassNameWithPrefix(const QString& prefix) const { return QString(); }
    virtual QString coalescedExportAndroidClassName() const { return QString(); }
    virtual bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
    {
        return false;
    }
    virtual bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error)
    {
        return false;
    }
    virtual bool isExportableAsStandardIOS7Control() const { return false; }
    virtual bool isExportableAsStandardAndroidWidget() const { return false; }
    virtual bool implementsCustomTouchInteractions() const { return false; }
    virtual bool fitHeightToContentInExportedApp() const { return false; }
    virtual bool allowLayoutToModifyWidthOnAndroid() const { return true; }
    virtual bool allowLayoutToModifyHeightOnAndroid() const { return true; }
    virtual bool canExportToTarget(qint64 target, QBTAppExporter* exporter) const { return true; }
    virtual bool shouldExportWithExporter(QBTAppExporter* exporter) const { return true; }
    // Every screen writer (iOS and Android) brackets its collection of the element's frames for every
    // format with these, so a pass never sees what an earlier pass measured.
    virtual void enterLayoutFramePassForExporter(QBTAppExporter* exporter) {}
    virtual void exitLayoutFramePassForExporter(QBTAppExporter* exporter) {}
    // The layout frame at its origin inside the enclosing boxes; `associatedData` is left alone.
    virtual QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const;
    virtual std::optional<QVariantList> propertyDescriptionsForLinkedClips() const { return std::nullopt; }

    // --- generated code. The iOS touch, action, send-data and trigger code of every element is written by
    // QBTIOSInteractionWriter (src/codegen); kinds' writers override these hooks or call them for their
    // controls. The tap-target declarations (for the header of the element's own view class) and the
    // touch-handling methods (for its implementation) of a tappable view; both empty while the element's
    // tap interaction is off.
    virtual void writeDefaultIOSTouchActionHeader(QString* header, QString* impl);
    // The tap method (methods) and the statements that wire the view `varName` (bare) to it
    // (initializers); false, the texts untouched, without default touch interactions or with none enabled.
    virtual bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                                    const QString& varName);
    // The triggered animations: the initial values for viewWillAppear: (initializer), the animations for
    // viewDidAppear: and the scroll handler's branches. Always true.
    virtual bool writeIOSTriggersWithDidAppearPtr(QString* didAppear, QString* onScroll, QString* initializer,
                                                  const QBTFragment* fragment, QBTAppExporter* exporter,
                                                  const QString& varName);
    // QBTIOSInteractionCodeWriting: the interaction code writers of src/codegen.
    QString iosTapActionMethodName(QBTAppExporter* exporter) const override;
    QString writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence, const QString& methodName,
                                                  QBTAppExporter* exporter, const QString& varName) override;
    std::set<QString> collectIOSClassNamesTargetedByInteractEvent(const QBTInteractEventDescriptorPtr& event,
                                                                  QBTAppExporter* exporter) override;
    virtual QString writeIOSViewControllerMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                                  const QString& varName)
    {
        return QString();
    }
    virtual QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName)
    {
        return QString();
    }
    virtual bool canProvideSelectionExpressionForActionMethods() const { return false; }
    virtual QString selectionExpressionForIOSAction(const std::shared_ptr<QBTCustomInteractEventAction>& action,
                                                    const std::shared_ptr<QBTClipBaseElement>& clip,
                                                    const QString& varName, const QString& targetVarName)
    {
        return QString();
    }
    // The Android touch, action, send-data and trigger code of every element is written by
    // QBTAndroidInteractionWriter (src/codegen). The click listener of the tap sequence for the view
    // `varName`: false while no interaction is enabled, else true with a possibly empty text.
    virtual bool writeAndroidTouchInteractionListenersPtr(QString* listeners, QBTAppExporter* exporter,
                                                          const QString& varName, const QString& fragmentVarName);
    // The statements that perform the sequence in the screen's fragment (or a stencil's view class); a
    // null text when the sequence cannot be written. The send methods it needs are handed to the exporter.
    virtual QString writeAndroidActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                              QBTAppExporter* exporter, const QString& varName,
                                                              const QString& fragmentVarName);
    // The triggered animations: the scroll listener's branches and the statements run once the views
    // exist. Always true.
    virtual bool writeAndroidTriggersWithOnScrollPtr(QString* onScroll, QString* initializer, const QBTFragment* fragment,
                                                     QBTAppExporter* exporter, const QString& varName);
    virtual QString writeAndroidLifecycleMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                                 const QString& varName)
    {
        return QString();
    }
    virtual QString writeAndroidFragmentMethodCodeForMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                                const QString& varName)
    {
        return QString();
    }
    virtual QString writeAndroidActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        QBTAppExporter* exporter, const QString& varName)
    {
        return QString();
    }

    // The web code of every element is written by QBTReactWebInteractionWriter (src/codegen) and needs the
    // exporter's web operations (QBTWebExportServices); without them the hooks write nothing (false, null
    // texts). The tap sequence's method into `methods` and its JSX attribute into
    // `jsxListenerInitializers`: false, the texts untouched, while no interaction or only the
    // element-specific one is enabled.
    virtual bool writeReactWebInteractionMethodsPtr(QString* methods, QString* jsxListenerInitializers,
                                                    QBTAppExporter* exporter, const QString& varName);
    // The arrow-function method `methodName` that performs the sequence.
    virtual QString writeReactWebActionMethodForInteractEvents(const QBTInteractEventSequencePtr& sequence,
                                                               const QString& methodName, QBTAppExporter* exporter,
                                                               const QString& varName);
    // The send method of a send to a web-service node or a data sheet; a null text for any other target.
    QString _writeReactWebActionMethodForSendData(const QBTInteractEventDescriptor& event, const QString& methodName,
                                                  QBTAppExporter* exporter);
    // The JavaScript of an action this element publishes, called by `callerClip`; `varName` reaches this
    // element. The base publishes none: a null text.
    virtual QString writeReactWebActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName)
    {
        return QString();
    }
    // The CSS of the animations run when the element enters the screen, for the element's `cssSelector`;
    // `onScroll` is always empty. Always true.
    virtual bool writeReactWebTriggersWithOnScrollPtr(QString* onScroll, QString* elementCSS, const QBTFragment* fragment,
                                                      QBTAppExporter* exporter, const QString& varName,
                                                      const QString& cssSelector);
    // The CSS of one animation (keyframes and the rule that plays it), possibly empty.
    QString _writeReactWebAnimationCSSForEventDesc(const QBTInteractEventDescriptor& event, bool reverseDirection,
                                                   double startDelay, const QBTFragment* fragment,
                                                   QBTAppExporter* exporter, const QString& varName,
                                                   const QString& cssSelector);

    // The name of the innermost screen on the exporter's context stack; empty outside a screen.
    static QString exportingScreenName(const QBTAppExporter& exporter);

    // --- scratch state of one export, filled and read by the writers of element kinds and the picture
    // renderer
    struct ExportScratch {
        QVariantMap imageAssetsWritten;
        QStringList temporaryFiles;
        QString assetName;
        QString drawCode;
        QString viewSetupCode;
        QString transformUpdateCode;
        QString privatePropertyDeclarations;
    };
    ExportScratch& exportScratch() { return m_exportScratch; }
    const ExportScratch& exportScratch() const { return m_exportScratch; }
    // A target's preflight starts here: no image asset and no temporary file recorded.
    void resetImageAssetsForExport();
    // Hands every recorded image asset (variant → temporary file) to the exporter under its name, then
    // forgets the records and deletes the temporary files (a failed deletion is ignored).
    void _flushImageAssetsToExporter(QBTAppExporter* exporter);

private:
    QBTClipBaseElement& m_clip;
    ExportScratch m_exportScratch;
};

// The writer of the element's kind in the exporter's run (QBTExportWriterFor): every element has one, the
// base element's at least, once QBTExportRegisterWriters has run (before that, a base element's writer,
// with a log line).
std::shared_ptr<QBTClipBaseElementExport> QBTElementExportWriter(const QBTClipBaseElement& clip,
                                                                 QBTAppExporter* exporter);
