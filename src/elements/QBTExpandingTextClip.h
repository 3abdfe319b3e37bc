#pragma once

#include "QBTTextClipBase.h"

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
// its writer turns the latest fit into native labels (QBTExpandingTextClipExport).
//
// The element's sub-patch holds one text layer "text"; its text node holds the string and the type
// settings the fit computes. Main thread only.
class QBTExpandingTextClip : public QBTTextClipBase {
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

private:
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
