#pragma once

#include "QBTAndroidElementExportHooks.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTTextClipBase.h"
#include "QBTTizenElementExportHooks.h"

#include <QList>
#include <QRectF>
#include <functional>

// How an expanding text fits its text to its box.
enum QBTTextFitMode : quint64 {
    QBTTextFitModeGrow = 0,         // the box height follows the wrapped text
    QBTTextFitModeFitFont = 1,      // the font size is scaled so that the wrapped text fills the box
    QBTTextFitModeScaleToWidth = 2, // the font size follows the widest line so that it fills the box width
};

// Lays a text out with text attributes in a box and answers its lines (used width and height with the
// line spacing, from the top). The drawing engine's measurement unless a test gives its own.
using QBTTextLineMeasurer = std::function<QList<QRectF>(const QString& text, const QVariantMap& attributes,
                                                        const QSizeF& layoutSize)>;

// "Expanding Text": a static text label whose box follows its text. Every layout for a screen format fits
// the text (font size, spacing, kerning and box height for that format; see applySuggestedLayoutSize), and
// the export hooks turn the latest fit into native labels (QBTExpandingTextClipExport.cpp).
//
// The element's sub-patch holds one text layer "text"; its text node holds the string and the type
// settings the fit computes. Main thread only.
class QBTExpandingTextClip : public QBTTextClipBase,
                             public QBTIOSStandardControlHook,
                             public QBTAndroidStandardWidgetHook,
                             public QBTAndroidCanvasDrawHook,
                             public QBTTizenEFLElementHook {
    ZW_OBJECT(QBTExpandingTextClip, QBTTextClipBase)
public:
    static const QString kTextLayerName; // "text"

    QBTExpandingTextClip();
    ~QBTExpandingTextClip() override;
    static void defineProperties(ZWClassInfo& info);

    // --- creation, copy and archive
    // The text defaults, then fit mode 0.
    void _setDefaults() override;
    void encodeWithCoder(ZWCoder& coder) const override;
    // After the text keys: an archive without "QBT::useSystemFont" whose font is a Helvetica turns the
    // system font on.
    bool initWithCoder(ZWCoder& coder) override;

    // --- fixed answers
    QString displayableTypeString() const override { return QStringLiteral("Expanding Text"); }
    QImage iconForTrackDisplay() const override;
    QString layerUIControllerClassName() const override { return QStringLiteral("QBTLayerUIController_TextClip"); }
    bool allowsContentEditing() const override { return false; }
    bool isDataCollectionSource() const override { return false; }
    bool canProvideContentAtRuntime() const override { return true; }
    QString dataCollectionTypeId() const override { return QStringLiteral("text"); }
    bool supportsLocalization() const override { return true; }
    // Whether the fit keeps the suggested height in every mode (fixed texts).
    virtual bool useFixedLayoutHeight() const { return false; }
    bool fitHeightToContentInExportedApp() const override { return true; }
    bool allowLayoutToModifyHeightOnAndroid() const override { return false; }
    bool isExportableAsStandardIOS7Control() const override { return true; }
    bool isExportableAsStandardAndroidWidget() const override { return true; }

    // --- layers
    // Adds the text layer (anchor (0, 0), centre (200, 300)).
    void didCreateSubpatch() override;
    // The first layer of the sub-patch; rebuilt (logged) when the sub-patch has none.
    std::shared_ptr<VivuLayer> textLayer() const override;

    // --- layout
    // With YES, the next layout fits the text again.
    void setNeedsLayout(bool needsLayout) override;
    // Fits the text for the format (may change the height), then the base element's with the size.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Moves the text layer to the frame's origin and stores the frame.
    void applyLayoutFrame(const QRectF& frame) override;
    // The fit for the size: font size, spacing, kerning and colour into the text node; the new box height
    // and the line height into the places given (either may be null).
    void _applyFontSizeWithLayoutSize(const QSizeF& size, double* newLayoutHeight, double* actualLineHeight);
    // The height of the text laid out with the attributes in the box: the lines' heights rounded up,
    // summed; their rectangles (widths rounded up) into `lineRects` when given. An empty text is 0.
    double _computeLayoutHeightForText(const QString& text, const QVariantMap& attributes, const QSizeF& layoutSize,
                                       QList<QRectF>* lineRects) const;
    static qint64 countFixedLineBreaksInText(const QString& text);
    // Replaces the engine's measurement (tests); an empty function restores it.
    void setTextLineMeasurer(QBTTextLineMeasurer measurer) { m_measurer = std::move(measurer); }

    // --- properties
    quint64 textFitMode() const { return m_textFitMode; }
    void setTextFitMode(quint64 mode) { m_textFitMode = mode; }
    bool truncatesOverflowingLines() const { return m_truncatesOverflowingLines; }
    void setTruncatesOverflowingLines(bool value) { m_truncatesOverflowingLines = value; }
    bool allowsHTMLContent() const { return m_allowsHTMLContent; }
    void setAllowsHTMLContent(bool value) { m_allowsHTMLContent = value; }

    // --- the latest fit
    double pxPerPt() const { return m_pxPerPt; }
    double computedGridDim() const { return m_computedGridDim; }
    double computedBaseFontSize() const { return m_computedBaseFontSize; }
    double computedLineSpacing() const { return m_computedLineSpacing; }
    double computedKerning() const { return m_computedKerning; }
    double computedActualLineH() const { return m_computedActualLineH; }
    double computedNumLines() const { return m_computedNumLines; }

    // --- export (QBTExpandingTextClipExport.cpp)
    // The layout frame at its origin within the container parents, its height rounded up plus 6.
    QRectF layoutFrameForExporter(QBTAppExporter* exporter, QVariant* associatedData) const override;
    // A UILabel.
    std::optional<QVariantMap> exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                       const QString& varName, ZWError* error) override;
    using QBTTextClipBase::_writeIOSTextAttrsInitWithExporter;
    // The text attributes with the line height of the latest fit.
    QString _writeIOSTextAttrsInitWithExporter(QBTAppExporter* exporter, const QString& varName);
    std::optional<QString> writeIOSContentUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                                 const QString& sourceVarName) override;
    std::optional<QString> writeIOSColorUpdateCodeWithExporter(QBTAppExporter* exporter, const QString& clipVarName,
                                                               const QString& sourceVarName) override;
    QString _writeWatchKitElementAttributesWithExporter(QBTAppExporter* exporter) override;
    // A TextView.
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                         const QString& varName, ZWError* error) override;
    std::optional<QString> writeAndroidCanvasDrawCodeForContentsWithClipVarName(const QString& clipVarName,
                                                                                 const QString& dataSheetVarName,
                                                                                 qint64 sheetRowIndex,
                                                                                 QBTAppExporter* exporter) override;
    // An EFL label.
    std::optional<QVariantMap> exportForTizenEFLWithExporter(QBTAppExporter* exporter, const QString& varName,
                                                             const QString& containerVarName, ZWError* error) override;

protected:
    // The init statements shared with the fixed text: attribute dictionary, attributed text and shadow.
    QString _writeIOSTextInitWithExporter(QBTAppExporter* exporter, const QString& varName);
    // Registers the text node's font with the exporter.
    void registerFontWithExporter(QBTAppExporter* exporter) const;

private:
    // The font file the Android app loads for the text, or a null text (system font, or none found).
    QString androidFontFileName(QBTAppExporter* exporter) const;
    // Whether the text shadow is set and visible.
    bool hasVisibleTextShadow() const;

    quint64 m_textFitMode = QBTTextFitModeGrow;
    bool m_truncatesOverflowingLines = false;
    bool m_allowsHTMLContent = false;

    double m_pxPerPt = 0;
    double m_computedGridDim = 0;
    double m_computedBaseFontSize = 0;
    double m_computedLineSpacing = 0;
    double m_computedKerning = 0;
    double m_computedActualLineH = 0;
    double m_computedNumLines = 0;
    double m_lastFittedWidth = -1;
    QBTTextLineMeasurer m_measurer;
};

using QBTExpandingTextClipPtr = std::shared_ptr<QBTExpandingTextClip>;
