#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"

class QBTNestingContainerClip;

// The nested block's export: its stencil becomes a child screen of the generated screen. On iOS a child
// view controller of the stencil's class whose view is the element's view, a tap caught by a tappable
// view laid over it, and the "Show page" action that turns a nested multi-page screen; on Android a
// RelativeLayout that holds the stencil's view class. The list/grid's writer derives from it and keeps
// its interaction code.
class QBTNestingContainerClipExport : public QBTClipBaseElementExport,
                                      public QBTIOSPreflightHook,
                                      public QBTIOSNestedViewInitHook,
                                      public QBTIOSLayoutRepositionHook,
                                      public QBTAndroidStandardWidgetHook {
public:
    using Model = QBTNestingContainerClip;
    explicit QBTNestingContainerClipExport(QBTNestingContainerClip& clip);

    QBTNestingContainerClip& nestingClip() const { return m_clip; }

    // --- iOS
    // Adds the classes the tap sequence targets and the tappable view's class (tap enabled), and the
    // data-sheet class ("<prefix>DataSheet") when the element takes its contents from a sheet.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
    // A controller of the stencil's class held in "vc_<var>", whose view becomes the element's view; a
    // comment without a stencil. The view class stays the writer's and no data-source description is given.
    std::optional<QString> writeIOSInitWithVarName(const QString& varName, const QString& fragmentClassName,
                                                   QBTAppExporter* exporter, QString* viewClassName,
                                                   QVariantMap* collectionViewDataSourceDesc) override;
    // None: the stencil lays itself out.
    std::optional<QString> writeIOSLayoutRepositionCodeWithVarName(const QString& varName,
                                                                   const QString& nestedLayoutUpdateCode,
                                                                   const QBTLayoutFramesByScreenFormat& layoutFrames,
                                                                   QBTAppExporter* exporter) override;
    // False with no interaction enabled. Otherwise the tap method and a tappable view over the child's view
    // that calls it (only when the tap sequence writes a method); true.
    bool writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers, QBTAppExporter* exporter,
                                            const QString& varName) override;
    // "Show page": goToPage: on the child controller with the caller's selection, or the argument read as a
    // page (rounded; an empty, negative or unreadable page writes a comment). A null text for other actions.
    QString writeIOSActionMethodForPublishedCustomInteractEventAction(
        const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
        const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
        const QString& callerVarName) override;

    // --- Android
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    // A RelativeLayout to which the stencil's view class is added (nothing without a stencil class).
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName,
                                                                         ZWError* error) override;

    // The view class the Android exporter writes for a stencil of that screen class ("HomeFragment" →
    // "HomeView").
    static QString androidStencilViewClassName(const QString& fragmentClassName);

private:
    QBTNestingContainerClip& m_clip;
};
