#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTClipBaseElementExport.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTTizenElementExportHooks.h"

#include <array>
#include <functional>

class QBTGraphicClip;
class QBTScriptedShapePainterExport;
class ZWStyledRect;
class ZWStyledShape;

// The vector graphic's export. Each hook reads the state the layout for the exported screen format left:
// the root null layer's transform, the stretchable shape layer and the layout frame, in canvas pixels.
// iOS (QBTGraphicClipIOSExport.cpp): a UIView class that draws the shapes with Quartz, or runs the
// painter's drawing code. Android (QBTGraphicClipAndroidExport.cpp): a View class that draws the shapes on
// its Canvas, or runs the painter's drawing code. Tizen (QBTGraphicClipTizenExport.cpp): an EFL rectangle
// for a plain rectangle, else a rendered picture.
class QBTGraphicClipExport : public QBTClipBaseElementExport,
                             public QBTContentUpdateSourceHook,
                             public QBTIOSLinkedDataSlotsHook,
                             public QBTIOSTakeValuesFromDataSheetHook,
                             public QBTAndroidTakeValuesFromDataSheetHook,
                             public QBTIOSPreflightHook,
                             public QBTWatchKitElementHook,
                             public QBTTizenEFLElementHook {
public:
    using Model = QBTGraphicClip;
    explicit QBTGraphicClipExport(QBTGraphicClip& clip);

    // The element's own answers.
    bool updatesContentFromDataSlot() const override;
    QString contentUpdateSourceDataSlotName() const override;
    std::optional<QMap<QString, QString>> linkedDataSlotsByIOSPropertyName() const override;

    std::optional<QString> writeIOSTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                           const QString& clipVarName,
                                                                           const QString& valueVarName,
                                                                           const QString& typeVarName,
                                                                           const QString& columnName) override;
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCodeWithExporter(QBTAppExporter* exporter,
                                                                               const QString& clipVarName,
                                                                               const QString& valueVarName,
                                                                               const QString& typeVarName,
                                                                               const QString& columnName) override;
    // Each export step reads the state the layout for the exported screen format left: the root null
    // layer's transform, the stretchable shape layer and the layout frame, in canvas pixels.
    // iOS (QBTGraphicClipIOSExport.cpp): a UIView class that draws the shapes with Quartz, or runs the
    // painter's drawing code.
    void preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat& layoutFrames, const QString& className,
                                            QBTAppExporter* exporter, std::set<QString>* imports) override;
    bool exportAsIOSClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // The body of drawRect: without the painter; the static functions it calls go to `staticFuncs`.
    QString _writeIOSDrawRectCodeWithClassName(const QString& className, QBTAppExporter* exporter,
                                               QString* staticFuncs);
    // The painter's whole drawing method, or none (also without a painter); its imports go to `imports`.
    std::optional<QString> _writeIOSDrawRectMethodFromShapePainterWithClassName(const QString& className,
                                                                               QBTAppExporter* exporter,
                                                                               QString* imports);
    // The watch: a group coloured with the first shape's fill.
    std::optional<QVariantMap> exportForWatchKitWithExporter(QBTAppExporter* exporter, const QString& appPath) override;
    // Android (QBTGraphicClipAndroidExport.cpp): a View class that draws the shapes on its Canvas, or runs
    // the painter's drawing code.
    bool exportAsAndroidClassNamed(const QString& className, QBTAppExporter* exporter, ZWError* error) override;
    // The declarations and the onDraw method without the painter.
    QString _writeAndroidOnDrawMethodWithClassName(const QString& className, bool applyScalingForFrame,
                                                   QBTAppExporter* exporter);
    // The declarations and the painter's method, or none (also without a painter).
    std::optional<QString> _writeAndroidOnDrawMethodFromShapePainterWithClassName(const QString& className,
                                                                                 QBTAppExporter* exporter,
                                                                                 QString* imports);
    // Tizen (QBTGraphicClipTizenExport.cpp): an EFL rectangle for a plain rectangle, else a rendered picture.
    std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                             const QString& containerVarName, ZWError* error) override;
    // The layout frame with its width and height rounded up to whole pixels.
    QRectF _renderRegionForExport() const;
    // The ends of a line stretched over the view, as code texts {start x, start y, end x, end y}: the
    // line's first segment fitted to a unit box, each coordinate `width` or `height` when above 0, else
    // `zero`, and "/2" after both x (or both y) texts when they are equal.
    static std::array<QString, 4> lineEndTextsForExport(const ZWStyledShape& shape, const QString& width,
                                                        const QString& height, const QString& zero);
    // Runs `write` while the rectangle is centred on its origin (its size kept), then puts it back.
    static QString writeWithRectangleCentredOnOrigin(ZWStyledRect& rect, const std::function<QString()>& write);

private:
    // The writer of the graphic's shape painter, or none without a painter.
    std::shared_ptr<QBTScriptedShapePainterExport> painterWriter(QBTAppExporter* exporter) const;

    QBTGraphicClip& m_clip;
};
