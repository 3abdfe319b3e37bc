#pragma once

#include "QBTClipBaseElement.h"
#include "QBTClipTextAccess.h"
#include "QBTShadow.h"

#include <QVariantMap>

class QBTTextStyleDescriptor;
class VivuTextLayer;
class VivuTextNode;

// The text a data-sheet value shows: an object's description, else the value's text; a null text for
// no value.
QString QBTTextOfDataLinkageValue(const QVariant& value);

// The base of every element that shows a text: the typography and colour settings they share (font size,
// line spacing and kerning with per-format overrides, system or own font, app text style or own style,
// app colour role, own colour or a data slot's colour, text shadow), the binding of the text to a data
// slot. The code that turns these settings into generated code (the iOS text attributes, the update
// statements of both platforms and the watch label) is its writer's, QBTTextClipBaseExport.
//
// The base has no text layer: every kind makes its own (a VivuTextLayer) and answers it from textLayer.
// Everything here that touches the text, its colour or its font goes through that layer's text node;
// without a layer the getters answer none and the setters change nothing. The own colour (customColor)
// is that node's colour: it is archived and copied with the layer, not with the element.
//
// Kinds override _setDefaults (calling this class's first), which a new element and an archive without
// a font size get. Main thread only.
class QBTTextClipBase : public QBTClipBaseElement, public QBTClipTextLayerAccess {
    ZW_OBJECT(QBTTextClipBase, QBTClipBaseElement)
public:
    static constexpr double kDefaultFontSizeInPoints = 8.0;

    QBTTextClipBase();
    ~QBTTextClipBase() override;
    static void defineProperties(ZWClassInfo& info);

    // --- creation, copy and archive
    QString displayableTypeString() const override { return QStringLiteral("Text"); }
    // The base element's, then _setDefaults.
    void initWithName(const QString& name) override;
    // Size 8, no spacing or kerning, three new empty overrides, a new shadow, the system font. Kinds call
    // it first from their own.
    virtual void _setDefaults();
    // The base element's copy (the sub-patch, so the text layer with its text, font and colour), then the
    // values through the setters; the layout text and the update mark are not copied.
    ZWObjectPtr copyObject() const override;
    // The base element's keys, then the text keys.
    void encodeWithCoder(ZWCoder& coder) const override;
    // Without "QBT::fontSizePt" the class's _setDefaults; numbers that are not finite keep a new
    // element's values (logged).
    bool initWithCoder(ZWCoder& coder) override;

    // --- joining a screen
    // The base element's; then, for a newly created element joining a screen, the screen's default text
    // colour (watch and widget screens) becomes its own colour, once.
    void setOwner(VivuPatch* owner) override;

    // --- element hooks
    // The text layer (a VivuTextLayer); none in this class.
    std::shared_ptr<VivuLayer> textLayer() const override { return nullptr; }
    // The text layer's text node, or none.
    std::shared_ptr<VivuTextNode> textNode() const;
    // Only on screens where every element may take a tap action.
    bool hasDefaultTouchInteractions() const override;
    bool canTakeValuesFromDataSheet() const override { return true; }
    // The text layer's text.
    QString displayOverrideLabel() const override;
    // The value's text (an attributed text's string, else its description) becomes the text, " " for no
    // value; NO when the text is that already.
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;
    // The own system-font flag with an own text style, else the app style's.
    bool renderUsingSystemFont() const;
    // The Apple system font for the Apple formats (3–6, 15–20, 23, 24), else "Roboto".
    static QString systemFontNameForScreenFormat(QBTMobileScreenFormat format);
    static bool isAppleScreenFormat(QBTMobileScreenFormat format);
    // Whether the slot is the content slot, or (before one is set) has the legacy slot's name.
    bool isContentUpdateSourceDataSlotEqualTo(const ZWObjectPtr& slot) const;
    // Applies an app text style to the text node (its font at the style's size in pixels) and copies the
    // style's size, shadow, line spacing and kerning into the element. None does nothing.
    void _applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style, const QString& systemFontName,
                                  double pxPerPt);

    // --- properties
    double baseFontSizeInPoints() const { return m_baseFontSizeInPoints; }
    void setBaseFontSizeInPoints(double size) { m_baseFontSizeInPoints = size; }
    double overrideFontSizeInGridUnits() const { return m_overrideFontSizeInGridUnits; }
    void setOverrideFontSizeInGridUnits(double units) { m_overrideFontSizeInGridUnits = units; }
    double lineSpacingInPoints() const { return m_lineSpacingInPoints; }
    void setLineSpacingInPoints(double spacing) { m_lineSpacingInPoints = spacing; }
    double kerningInPoints() const { return m_kerningInPoints; }
    void setKerningInPoints(double kerning) { m_kerningInPoints = kerning; }
    QBTScreenFormatPropertyOverridePtr baseFontSizeInPointsOverride() const { return m_baseFontSizeInPointsOverride; }
    void setBaseFontSizeInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_baseFontSizeInPointsOverride = value;
    }
    QBTScreenFormatPropertyOverridePtr lineSpacingInPointsOverride() const { return m_lineSpacingInPointsOverride; }
    void setLineSpacingInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_lineSpacingInPointsOverride = value;
    }
    QBTScreenFormatPropertyOverridePtr kerningInPointsOverride() const { return m_kerningInPointsOverride; }
    void setKerningInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value) { m_kerningInPointsOverride = value; }
    quint64 clipColorType() const { return m_clipColorType; }
    void setClipColorType(quint64 type) { m_clipColorType = type; }
    bool useCustomColor() const { return m_useCustomColor; }
    void setUseCustomColor(bool value) { m_useCustomColor = value; }
    // The text node's colour; none without a text layer.
    ZWColor customColor() const;
    // Sets the text node's colour; nothing without a text layer.
    void setCustomColor(const ZWColor& color);
    bool useDataSlotColor() const { return m_useDataSlotColor; }
    void setUseDataSlotColor(bool value) { m_useDataSlotColor = value; }
    // A data slot node (it implements QBTDataSlotValue), shared with the project graph; or none.
    ZWObjectPtr colorSourceDataSlot() const { return m_colorSourceDataSlot; }
    void setColorSourceDataSlot(const ZWObjectPtr& slot) { m_colorSourceDataSlot = slot; }
    quint64 clipTextStyle() const { return m_clipTextStyle; }
    void setClipTextStyle(quint64 style) { m_clipTextStyle = style; }
    bool useCustomTextStyle() const { return m_useCustomTextStyle; }
    void setUseCustomTextStyle(bool value) { m_useCustomTextStyle = value; }
    bool useSystemFont() const { return m_useSystemFont; }
    void setUseSystemFont(bool value) { m_useSystemFont = value; }
    quint64 textShadowType() const { return m_textShadowType; }
    void setTextShadowType(quint64 type) { m_textShadowType = type; }
    QBTShadowPtr textShadow() const { return m_textShadow; }
    void setTextShadow(const QBTShadowPtr& shadow) { m_textShadow = shadow; }
    bool updatesContentFromDataSlot() const { return m_updatesContentFromDataSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesContentFromDataSlot = value; }
    ZWObjectPtr contentUpdateSourceDataSlot() const { return m_contentUpdateSourceDataSlot; }
    // Assigning a slot drops the legacy slot name.
    void setContentUpdateSourceDataSlot(const ZWObjectPtr& slot);
    // The name older archives gave the content slot by, until a slot is assigned.
    QString _contentUpdateSourceDataSlotName_deprecated() const { return m_legacyContentSlotName; }
    // The content slot's name, else the legacy name.
    QString contentUpdateSourceDataSlotName() const;
    QString overrideTextForLayout() const { return m_overrideTextForLayout; }
    void setOverrideTextForLayout(const QString& text) { m_overrideTextForLayout = text; }
    bool contentNeedsUpdateInLayout() const { return m_contentNeedsUpdateInLayout; }
    void setContentNeedsUpdateInLayout(bool value) { m_contentNeedsUpdateInLayout = value; }

    // The per-format values: the override's value for the format when it holds one, else the property.
    double fontSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double lineSpacingInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double kerningInPointsForScreenFormat(QBTMobileScreenFormat format) const;

protected:
    // The text colour when the element has no own colour: the colour of the data slot when it takes one
    // (black unless the slot is a text slot; its value read as a colour string), else the app's colour for
    // the colour role.
    ZWColor _slotOrAppTextColor() const;
    // The font part of applying a style: the text node's font becomes the style's at its size in pixels.
    void _applyTextStyleFontToContent(const QBTTextStyleDescriptor& style, const QString& systemFontName,
                                      double pxPerPt);

private:
    void encodeContentSlot(ZWCoder& coder, const QString& key) const;
    void setLegacyContentSlotName(const QString& name) { m_legacyContentSlotName = name; }
    void keepFiniteDecodedValues();

    double m_baseFontSizeInPoints = kDefaultFontSizeInPoints;
    double m_overrideFontSizeInGridUnits = 0.0;
    double m_lineSpacingInPoints = 0.0;
    double m_kerningInPoints = 0.0;
    QBTScreenFormatPropertyOverridePtr m_baseFontSizeInPointsOverride;
    QBTScreenFormatPropertyOverridePtr m_lineSpacingInPointsOverride;
    QBTScreenFormatPropertyOverridePtr m_kerningInPointsOverride;
    quint64 m_clipColorType = QBTClipColorTypeBaseText;
    bool m_useCustomColor = false;
    bool m_useDataSlotColor = false;
    ZWObjectPtr m_colorSourceDataSlot;
    quint64 m_clipTextStyle = QBTClipTextStyleBody;
    bool m_useCustomTextStyle = false;
    bool m_useSystemFont = true;
    quint64 m_textShadowType = 0;
    QBTShadowPtr m_textShadow;
    bool m_updatesContentFromDataSlot = false;
    ZWObjectPtr m_contentUpdateSourceDataSlot;
    QString m_legacyContentSlotName;
    QString m_overrideTextForLayout;
    bool m_contentNeedsUpdateInLayout = false;
};

using QBTTextClipBasePtr = std::shared_ptr<QBTTextClipBase>;
