#pragma once

#include "QBTTextClipBase.h"

class VivuShapeLayer;

// The base of the elements the app's user types into (text field and text area): a placeholder, a
// background box with a border or, in the UI-framework style, an underline, the autocorrection and
// save-to-data-slot settings, and its three layers and their layout per screen format. Its writer,
// QBTEditableTextClipBaseExport, writes the code that sets up the input view, hides the keyboard on its
// tap action, fills it from a data slot or a data sheet and saves what the user typed.
//
// Layers, top first: "text", "placeholder", "shape". The layout writes a node only when its value
// changed, so a pass over an unchanged element renders nothing again. Main thread only.
class QBTEditableTextClipBase : public QBTTextClipBase, public QBTClipPlaceholderText {
    ZW_OBJECT(QBTEditableTextClipBase, QBTTextClipBase)
public:
    static const QString kTextLayerName;        // "text"
    static const QString kPlaceholderLayerName; // "placeholder"
    static const QString kShapeLayerName;       // "shape"
    static constexpr double kBoxStrokeWidth = 1.7;

    QBTEditableTextClipBase();
    ~QBTEditableTextClipBase() override;
    static void defineProperties(ZWClassInfo& info);

    // --- creation, copy and archive
    QString displayableTypeString() const override { return QStringLiteral("Text input"); }
    // The text base's (with _setDefaults), then a background, autocorrection and an empty placeholder.
    void initWithName(const QString& name) override;
    // The text base's defaults, then 8 points.
    void _setDefaults() override;
    // The text base's decoding; an archive whose sub-patch has no "placeholder" layer (an older layer
    // set) gets the layers anew; without "QBT::drawsBackground" the box is drawn.
    bool initWithCoder(ZWCoder& coder) override;
    // The text base's keys, then the input box's; the stored background flag.
    void encodeWithCoder(ZWCoder& coder) const override;
    // (Copies: the text base's; the background flag as its getter answers it, through the table.)

    // --- layers
    // Fills the sub-patch with the three layers.
    void didCreateSubpatch() override;
    // The top sub-layer; layers are made first when the sub-patch has none (logged).
    std::shared_ptr<VivuLayer> textLayer() const override;
    // The sub-layer named "placeholder", or none; layers are made first when the sub-patch has none.
    std::shared_ptr<VivuTextLayer> placeholderLayer() const;
    std::shared_ptr<VivuTextNode> placeholderNode() const;
    // The bottom sub-layer (the "shape" layer), or none.
    std::shared_ptr<VivuShapeLayer> _contentLayer() const;

    // --- element hooks
    bool hasDefaultTouchInteractions() const override { return true; }
    bool allowsContentEditing() const override { return false; }
    bool isDataCollectionSource() const override { return true; }
    bool canProvideContentAtRuntime() const override { return true; }
    QString dataCollectionTypeId() const override { return QStringLiteral("text"); }
    // As the text base's, on the placeholder: a data-sheet value previewed at design time shows there.
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;

    // --- properties
    // NO while the UI-framework style is on, whatever is stored.
    bool drawsBackground() const { return m_drawsBackground && !m_usesReactUIFrameworkStyle; }
    bool storedDrawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool value) { m_drawsBackground = value; }
    bool autoCorrectionDisabled() const { return m_autoCorrectionDisabled; }
    void setAutoCorrectionDisabled(bool value) { m_autoCorrectionDisabled = value; }
    QString placeholderText() const override { return m_placeholderText; }
    // None becomes ""; the placeholder layer shows the text.
    void setPlaceholderText(const QString& text) override;
    bool savesContentToDataSlot() const { return m_savesContentToDataSlot; }
    void setSavesContentToDataSlot(bool value) { m_savesContentToDataSlot = value; }
    bool usesReactUIFrameworkStyle() const { return m_usesReactUIFrameworkStyle; }
    void setUsesReactUIFrameworkStyle(bool value) { m_usesReactUIFrameworkStyle = value; }

    // --- layout
    // Colours, font, size and shadow of the text and the placeholder for the format.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // Places text and placeholder two points in from the frame's top left, and draws the box (or the
    // underline along the bottom edge) over the frame.
    void applyLayoutFrame(const QRectF& frame) override;
    // As the text base's, copying only the size and the shadow into the element.
    void _applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style, const QString& systemFontName);
    // The text and placeholder fonts at the computed size; an empty text changes nothing.
    void _applyFontSizeWithLayoutSize(const QSizeF& layoutSize, double computedFontSize, QBTMobileScreenFormat format);
    // The element colour: black, replaced by the own colour, a text data slot's colour (none when its
    // value is no colour) or the app colour of the role, as the choice flags say.
    ZWColor _elementColor() const;
    double _pxPerPt() const { return m_pxPerPt; }
    double _computedBaseFontSize() const { return m_computedBaseFontSize; }

protected:
    // Where the placeholder layer's top left goes for a frame; the base answers `textPosition`, where the
    // text starts. Kinds place it otherwise.
    virtual QPointF placeholderPositionForFrame(const QRectF& frame, const QPointF& textPosition) const
    {
        return textPosition;
    }

private:
    // Sets the layer's transform centre point; answers whether it changed.
    void encodeDrawsBackground(ZWCoder& coder, const QString& key) const;
    static bool placeLayerAt(const std::shared_ptr<VivuLayer>& layer, const QPointF& position);
    void rebuildLayers();

    bool m_drawsBackground = true;
    bool m_autoCorrectionDisabled = false;
    QString m_placeholderText = QStringLiteral("");
    bool m_savesContentToDataSlot = false;
    bool m_usesReactUIFrameworkStyle = false;

    double m_pxPerPt = 0;
    double m_computedBaseFontSize = 0;
};

using QBTEditableTextClipBasePtr = std::shared_ptr<QBTEditableTextClipBase>;
