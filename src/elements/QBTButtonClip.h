#pragma once

#include "QBTClipBaseElement.h"
#include "QBTClipTextAccess.h"
#include "QBTColorable.h"
#include "QBTLayoutNeighbours.h"
#include "QBTScaledShadow.h"
#include "QBTShadow.h"
#include "QBTTabIconRendering.h"
#include "ZWStyledShape.h"

class QBTIconTemplateProviding;
class QBTSubimageLayer;
class QBTSubimagePatchContainerNode;
class VivuShapeLayer;
class VivuShapesNode;
class VivuTextLayer;
class VivuTextNode;

// What a button shows.
enum QBTButtonStyle : quint64 {
    QBTButtonStyleText = 0,
    QBTButtonStyleIcon = 1,          // a vector icon tinted with the content colour
    QBTButtonStyleTitleAndIcon = 2,
    QBTButtonStyleCustomImage = 3,   // shapes the user draws or imports, in their own colours
    QBTButtonStyleHotSpot = 255,     // invisible, placed over other elements
    QBTButtonStyleUIFilled = 4096,   // UI-framework button with a filled background
    QBTButtonStyleUIFlat = 4097,
    QBTButtonStyleUIFilledAlt = 4098, // drawn exactly like 4096
    QBTButtonStyleUIFloatingAction = 4099, // round, icon only
};

enum QBTButtonIconPosition : quint64 {
    QBTButtonIconPositionLeft = 0,
    QBTButtonIconPositionRight = 1,
    QBTButtonIconPositionAbove = 2,
};

enum QBTButtonBorderColorStyle : quint64 {
    QBTButtonBorderColorNone = 0,
    QBTButtonBorderColorContent = 1,
    QBTButtonBorderColorDataSlot = 2,
    QBTButtonBorderColorCustom = 4096,
};

enum QBTButtonBackgroundColorStyle : quint64 {
    QBTButtonBackgroundColorNone = 0,
    QBTButtonBackgroundColorTheme = 1,
    QBTButtonBackgroundColorDataSlot = 2,
    QBTButtonBackgroundColorCustom = 4096,
};

// Whether a double click with the select tool opens the inline title editor on a button of the style
// (the rule of the button's on-screen control, QBTLayerUIController_ButtonClip).
bool QBTButtonStyleOpensTitleEditor(quint64 buttonStyle);

// The button element: a tappable element showing a title, a vector icon, both, a picture or nothing (a
// hot spot), over an optional background shape with a border.
//
// Layers. The sub-patch holds, top first: the icon crop mask ("shape crop mask"), the icon ("icon", a
// sub-image layer whose patch holds the "icon shape" layer; "custom image" with "button base shape" for
// style 3), the title crop mask ("text crop mask"), the title ("text") and the "background" shape, each
// present or not by style. Every style change, colour-type and custom-colour switch, and border or
// background change rebuilds them (carrying the title's text, font and colour and the icon shapes over);
// sizes and the title only mark the element for layout.
//
// Layout. applySuggestedLayoutSize works out the per-format working values (font size, padding, offset,
// line spacing in pixels), measures the title, fits the icon and stores the intrinsic size when the
// button has no width; applyLayoutFrame then tints, places and shapes the layers. Both write a node
// only when its value differs, so a pass over an unchanged button renders nothing again.
//
// Values. Setters ignore numbers that are not finite; decoding keeps the new button's value for them
// and for a negative font size, border width or corner radius (logged).
//
// Main thread only.
class QBTButtonClip : public QBTClipBaseElement,
                      public QBTClipTextLayerAccess,
                      public QBTColorable,
                      public QBTTabBarButtonLayout,
                      public QBTTabIconRendering {
    ZW_OBJECT(QBTButtonClip, QBTClipBaseElement)
public:
    static const QString kNewButtonTitle; // "New button"
    static const QString kDefaultIconTemplateName; // "Right arrow"

    QBTButtonClip();
    ~QBTButtonClip() override;
    static void defineProperties(ZWClassInfo& info);

    // --- identity, creation, copy, archive
    QString displayableTypeString() const override { return QStringLiteral("Button"); }
    QString layerUIControllerClassName() const override { return QStringLiteral("QBTLayerUIController_ButtonClip"); }
    // The base's, then the defaults of a new button (style 2 with its layers once it has a sub-patch).
    void initWithName(const QString& name) override;
    // The base's copy, then the button's values through the setters.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- element hooks
    void setOwner(VivuPatch* owner) override;
    void didCreateSubpatch() override;
    quint64 supportedInteractionsMask() const override { return 17; }
    bool canProvideContentAtRuntime() const override { return true; }
    bool supportsLocalization() const override { return true; }
    bool supportsShadowFilter() const override { return true; }
    bool askUserAboutAlignmentsThatWouldStretchLayout() const override { return true; }
    bool hasCustomBackground() const { return false; }
    bool allowsContentEditing() const override;
    QString displayOverrideLabel() const override;
    QImage thumbnailImage() const override;
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId) override;
    void setContentNeedsUpdateInLayout(bool) { setNeedsLayout(true); }
    // The title's shadow in pixels of the screen's format in editing; none for the styles without a
    // title shadow and for shadow type 0.
    std::optional<QBTShadowDescription> _shadow() const;
    // The content colour: the custom colour, a data slot's colour or the app's colour of the role.
    ZWColor _clipStyleColor() const;

    // --- layers by role
    std::shared_ptr<VivuLayer> textLayer() const override;
    std::shared_ptr<VivuTextNode> textNode() const;
    std::shared_ptr<QBTSubimageLayer> iconLayer() const;
    // The icon's canvas rendered alone over transparency; none when the button shows no icon.
    std::shared_ptr<ZWKMPixelBuffer> createTabIconPixelBuffer() const override;
    std::shared_ptr<QBTSubimagePatchContainerNode> iconNode() const;
    std::shared_ptr<VivuShapeLayer> backgroundShapeLayer() const;
    std::shared_ptr<VivuLayer> _maskLayerForText() const;
    std::shared_ptr<VivuLayer> _maskLayerForIcon() const;
    // The first layer of the icon's patch (the icon or picture shapes), or none.
    std::shared_ptr<VivuShapeLayer> innerIconShapeLayer() const;

    // --- layers
    void _createRenderLayersForCurrentButtonStyle();
    // Fills the icon's shape layer from the template (an object implementing QBTIconTemplateProviding).
    void _applyIconTemplate(const ZWObjectPtr& iconTemplate);
    std::shared_ptr<VivuPatch> patchForFocusEditing() const override;
    void clipWillEnterFocus() override;
    void clipWillExitFocus() override;

    // --- sizing and layout
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    QSizeF recalcContentSizeInPointsFromIntrinsicWithMobileScreenFormat(QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;
    void _applyTextStyleToContent(const std::shared_ptr<QBTTextStyleDescriptor>& style, const QString& systemFontName);
    void _applyAppSettingsToTextNodeIfNeeded(VivuTextNode& node);
    // The platform's system font name of the format: the Apple one for iOS formats, else "Roboto".
    static QString systemFontNameForScreenFormat(QBTMobileScreenFormat format);
    static bool isIOSScreenFormat(QBTMobileScreenFormat format);
    double _iconToTextMarginInPoints() const;
    bool _hasBorder() const;
    bool _needsBackgroundShape() const;

    // Whether the title is drawn in the platform's system font: the button's own choice with its own
    // text style, else the app text style's (the system font when the project has no such style).
    bool renderUsingSystemFont() const;

    // Working values of the format laid out last (neither archived nor copied).
    double _pxPerPt() const { return m_pxPerPt; }
    double _computedBaseFontSize() const { return m_computedBaseFontSize; }
    double _computedPadding() const { return m_computedPadding; }
    double _computedYOff() const { return m_computedYOff; }
    double _computedLineSpacing() const { return m_computedLineSpacing; }
    bool _usingSystemFont() const { return m_usingSystemFont; }
    bool _overridesTextColorToDefault() const { return m_overridesTextColorToDefault; }

    // The colour of a text data slot's value read as a colour string; no colour for any other slot.
    ZWColor dataSlotColor(const ZWObjectPtr& slot) const;

    // --- properties
    quint64 buttonStyle() const { return m_buttonStyle; }
    void setButtonStyle(quint64 style);
    quint64 iconPosition() const override { return m_iconPosition; }
    void setIconPosition(quint64 position) override;
    double iconAspectRatio() const { return m_iconAspectRatio; }
    void setIconAspectRatio(double ratio);
    double baseFontSizeInPoints() const override { return m_baseFontSizeInPoints; }
    void setBaseFontSizeInPoints(double size) override;
    QBTScreenFormatPropertyOverridePtr baseFontSizeInPointsOverride() const { return m_baseFontSizeInPointsOverride; }
    void setBaseFontSizeInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_baseFontSizeInPointsOverride = value;
    }
    bool useSystemFont() const { return m_useSystemFont; }
    void setUseSystemFont(bool value);
    qint64 clipColorType() const override { return qint64(m_clipColorType); }
    quint64 clipColorTypeValue() const { return m_clipColorType; }
    void setClipColorType(quint64 type);
    bool useCustomColor() const override { return m_useCustomColor; }
    void setUseCustomColor(bool value);
    // The stored colour, or the title's current colour when none is stored.
    ZWColor customColor() const override;
    ZWColor storedCustomColor() const { return m_customColor; }
    void setCustomColor(const ZWColor& color) { m_customColor = color; }
    bool useDataSlotColor() const override { return m_useDataSlotColor; }
    void setUseDataSlotColor(bool value) { m_useDataSlotColor = value; }
    ZWObjectPtr colorSourceDataSlot() const override { return m_colorSourceDataSlot; }
    void setColorSourceDataSlot(const ZWObjectPtr& slot) { m_colorSourceDataSlot = slot; }
    ZWColor appColorForClipColorType(qint64 colorType) const override
    {
        return QBTClipBaseElement::appColorForClipColorType(colorType);
    }
    quint64 clipTextStyle() const { return m_clipTextStyle; }
    void setClipTextStyle(quint64 style) { m_clipTextStyle = style; }
    bool useCustomTextStyle() const { return m_useCustomTextStyle; }
    void setUseCustomTextStyle(bool value) override;
    quint64 textShadowType() const { return m_textShadowType; }
    void setTextShadowType(quint64 type) { m_textShadowType = type; }
    QBTShadowPtr textShadow() const { return m_textShadow; }
    void setTextShadow(const QBTShadowPtr& shadow) { m_textShadow = shadow; }
    double paddingInPoints() const { return m_paddingInPoints; }
    void setPaddingInPoints(double value);
    QBTScreenFormatPropertyOverridePtr paddingInPointsOverride() const { return m_paddingInPointsOverride; }
    void setPaddingInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value) { m_paddingInPointsOverride = value; }
    double contentYOffsetInPoints() const { return m_contentYOffsetInPoints; }
    void setContentYOffsetInPoints(double value);
    QBTScreenFormatPropertyOverridePtr contentYOffsetInPointsOverride() const { return m_contentYOffsetInPointsOverride; }
    void setContentYOffsetInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_contentYOffsetInPointsOverride = value;
    }
    double iconPaddingInPoints() const { return m_iconPaddingInPoints; }
    void setIconPaddingInPoints(double value);
    QBTScreenFormatPropertyOverridePtr iconPaddingInPointsOverride() const { return m_iconPaddingInPointsOverride; }
    void setIconPaddingInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_iconPaddingInPointsOverride = value;
    }
    double lineSpacingInPoints() const { return m_lineSpacingInPoints; }
    void setLineSpacingInPoints(double value);
    QBTScreenFormatPropertyOverridePtr lineSpacingInPointsOverride() const { return m_lineSpacingInPointsOverride; }
    void setLineSpacingInPointsOverride(const QBTScreenFormatPropertyOverridePtr& value)
    {
        m_lineSpacingInPointsOverride = value;
    }
    // An object implementing QBTIconTemplateProviding, or none.
    ZWObjectPtr iconTemplatePlugin() const { return m_iconTemplatePlugin; }
    // A template fills the icon and marks the layout; none only clears.
    void setIconTemplatePlugin(const ZWObjectPtr& iconTemplate);
    quint64 borderColorStyle() const { return m_borderColorStyle; }
    void setBorderColorStyle(quint64 style);
    ZWObjectPtr borderColorDataSlot() const { return m_borderColorDataSlot; }
    void setBorderColorDataSlot(const ZWObjectPtr& slot);
    quint64 backgroundColorStyle() const { return m_backgroundColorStyle; }
    void setBackgroundColorStyle(quint64 style);
    ZWObjectPtr backgroundColorDataSlot() const { return m_backgroundColorDataSlot; }
    void setBackgroundColorDataSlot(const ZWObjectPtr& slot);
    double borderWidthInPoints() const { return m_borderWidthInPoints; }
    void setBorderWidthInPoints(double width);
    double cornerRadiusInPoints() const { return m_cornerRadiusInPoints; }
    void setCornerRadiusInPoints(double radius);
    ZWColor customBorderColor() const { return m_customBorderColor; }
    void setCustomBorderColor(const ZWColor& color);
    ZWColor customBackgroundColor() const { return m_customBackgroundColor; }
    void setCustomBackgroundColor(const ZWColor& color);
    bool useThemeBezelOnAndroid() const { return m_useThemeBezelOnAndroid; }
    void setUseThemeBezelOnAndroid(bool value) { m_useThemeBezelOnAndroid = value; }
    QString cachedText() const { return m_cachedText; }
    void setCachedText(const QString& text) { m_cachedText = text; }

    // The per-format value of a length (its override's value for the format, else the property's).
    double fontSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double paddingInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double contentYOffsetInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double iconPaddingInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    double lineSpacingInPointsForScreenFormat(QBTMobileScreenFormat format) const;
    QSizeF contentSizeInPointsForScreenFormat(QBTMobileScreenFormat format) const;

private:
    void _setDefaultsForBorderStyles();
    void rebuildAndLayout();
    QBTIconTemplateProviding* iconTemplate() const;
    // The layer directly above `layer` in the sub-patch, or none.
    std::shared_ptr<VivuLayer> layerAbove(const std::shared_ptr<VivuLayer>& layer) const;
    std::shared_ptr<VivuShapeLayer> newCropMaskLayer(const QString& name) const;
    void buildTitleLayers(const std::shared_ptr<VivuTextNode>& previousTextNode, qint64 alignment);
    void buildIconLayers(const std::shared_ptr<VivuLayer>& previousInnerLayer);
    void fitIcon(QBTMobileScreenFormat format, const QSizeF& iconSize);
    void placeIcon(const QRectF& frame);
    void placeTitle(const QRectF& frame);
    void shapeBackground(const QRectF& frame);
    void shapeCropMask(const std::shared_ptr<VivuLayer>& mask, const QRectF& frame);
    // Sets the node's font to its font name at the size, unless it has that already.
    static void setFontSize(VivuTextNode& node, double size);

    void encodeIconTemplateName(ZWCoder& coder, const QString& key) const;
    void decodeIconTemplateName(ZWCoder& coder, const QString& key);
    void keepFiniteDecodedValues();

    quint64 m_buttonStyle = QBTButtonStyleTitleAndIcon;
    quint64 m_iconPosition = QBTButtonIconPositionRight;
    double m_iconAspectRatio = 1.0;
    double m_baseFontSizeInPoints = 8.0;
    QBTScreenFormatPropertyOverridePtr m_baseFontSizeInPointsOverride;
    bool m_useSystemFont = true;
    quint64 m_clipColorType = QBTClipColorTypeHighlight;
    bool m_useCustomColor = false;
    ZWColor m_customColor;
    bool m_useDataSlotColor = false;
    ZWObjectPtr m_colorSourceDataSlot;
    quint64 m_clipTextStyle = QBTClipTextStyleAction;
    bool m_useCustomTextStyle = false;
    quint64 m_textShadowType = 0;
    QBTShadowPtr m_textShadow;
    double m_paddingInPoints = 2.0;
    QBTScreenFormatPropertyOverridePtr m_paddingInPointsOverride;
    double m_contentYOffsetInPoints = 0.0;
    QBTScreenFormatPropertyOverridePtr m_contentYOffsetInPointsOverride;
    double m_iconPaddingInPoints = 2.0;
    QBTScreenFormatPropertyOverridePtr m_iconPaddingInPointsOverride;
    double m_lineSpacingInPoints = 0.0;
    QBTScreenFormatPropertyOverridePtr m_lineSpacingInPointsOverride;
    ZWObjectPtr m_iconTemplatePlugin;
    quint64 m_borderColorStyle = QBTButtonBorderColorNone;
    ZWObjectPtr m_borderColorDataSlot;
    quint64 m_backgroundColorStyle = QBTButtonBackgroundColorNone;
    ZWObjectPtr m_backgroundColorDataSlot;
    double m_borderWidthInPoints = 0.4;
    double m_cornerRadiusInPoints = 1.0;
    ZWColor m_customBorderColor;
    ZWColor m_customBackgroundColor;
    bool m_useThemeBezelOnAndroid = false;
    QString m_cachedText;

    double m_pxPerPt = 0;
    double m_computedBaseFontSize = 0;
    double m_computedPadding = 0;
    double m_computedYOff = 0;
    double m_computedLineSpacing = 0;
    bool m_usingSystemFont = false;
    bool m_overridesTextColorToDefault = false;

    QString m_decodedIconTemplateName; // read while decoding, linked afterwards
};

using QBTButtonClipPtr = std::shared_ptr<QBTButtonClip>;
