/*
 * Lays out, registers and drives the text-style editor panel. buildFontStyle creates the widgets
 * in code, under the outlet names that the registration declares. The constructor registers that
 * builder once. view() loads the panel on first use and then prepares it in awakeFromNib: it looks
 * up the outlets, swaps the six number fields for scrub fields, chains their tab order, adds any
 * override buttons and starts in custom-font mode. The value methods copy a text style or a font
 * into the controls and read the controls back into a font or a new style; control uses are
 * guarded against a missing outlet.
 */
#include "QBTFontStyleViewController.h"

#include "QBTClipBaseElement.h"
#include "QBTClipInspectorBase.h"
#include "QBTInterfaceFileBuilding.h"
#include "ZWColorWell.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWReplaceInputFieldWithNumberScrubField.h"
#include "ZWSegmentedControl.h"
#include "ZWViewWithTag.h"

#include <QLabel>
#include <QLineEdit>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The scrub fields: outlet name and increment, in tabbing order.
struct ScrubOutlet {
    const char* name;
    double increment;
};
// Both registerInterfaceFile and awakeFromNib read this table by index, and awakeFromNib pairs
// entry i with its i-th member pointer. The entry order must therefore match that pointer array:
// size, line spacing, kerning, shadow size, shadow X, shadow Y.
constexpr ScrubOutlet kScrubOutlets[] = {{"sizeField", 1.0},       {"lineSpacingField", 1.0},
                                         {"kerningField", 1.0},    {"shadowSizeField", 1.0},
                                         {"shadowDistanceXField", 0.1}, {"shadowDistanceYField", 0.1}};

// Face-menu fonts and the trait probe in textStyleDescriptorWithUIValues use this size. Sample
// text uses 11.5 for a system-font style and 13.5 for a custom one.
constexpr double kFaceMenuPointSize = 10;
constexpr double kSystemSampleSize = 11.5;
constexpr double kCustomSampleSize = 13.5;
// Added to the sample size to get the system sample's maximum line height, for example 11.5 + 4 =
// 15.5.
constexpr double kSampleLineHeightAddition = 4;

QString name(const char* outlet)
{
    return QString::fromLatin1(outlet);
}

// These start as plain line edits; awakeFromNib replaces each one with a scrub field.
QLineEdit* numberField(QWidget* parent, const char* outlet, const QRect& frame)
{
    return make<QLineEdit>(parent, outlet, frame);
}

QWidget* buildFontStyle(QWidget* parent)
{
    auto* root = new QWidget(parent);
    // The string outlet names given to make, label and segments below are the same names that
    // awakeFromNib looks up with outlet<...>.
    root->setObjectName(QBTFontStyleViewController::kInterfaceFileName);
    root->resize(260, 200);
    label(root, QStringLiteral("Font"), QRect(8, 8, 60, 17));
    segments(root, "fontTypeSeg", {QStringLiteral("System"), QStringLiteral("Custom")}, QRect(70, 6, 120, 20));
    // fontInfo and fontPopup share the same origin. setUseSystemFont shows only one of them, the
    // note for the system font or the popup for a custom font.
    auto* info = label(root, QString(), QRect(70, 30, 180, 32), "fontInfo");
    info->setWordWrap(true);
    make<ZWPopUpButton>(root, "fontPopup", QRect(70, 30, 180, 22));
    make<ZWPopUpButton>(root, "familyMemberPopup", QRect(70, 54, 120, 22));
    label(root, QStringLiteral("Size"), QRect(8, 82, 60, 17));
    numberField(root, "sizeField", QRect(70, 80, 44, 20));
    auto* style = segments(root, "styleSeg", {QStringLiteral("I"), QStringLiteral("B")}, QRect(192, 80, 58, 20));
    // SelectAny lets italic (segment 0) and bold (segment 1) be on together.
    style->setTrackingMode(ZWSegmentedControl::SelectAny);
    label(root, QStringLiteral("Spacing"), QRect(8, 106, 60, 17));
    numberField(root, "lineSpacingField", QRect(70, 104, 44, 20));
    label(root, QStringLiteral("Kerning"), QRect(8, 130, 60, 17), "kerningLabel");
    numberField(root, "kerningField", QRect(70, 128, 44, 20));
    label(root, QStringLiteral("pt"), QRect(118, 130, 20, 17), "kerningLabelReact");
    label(root, QStringLiteral("Shadow"), QRect(8, 154, 60, 17));
    segments(root, "shadowSeg",
             {QStringLiteral("None"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
              QStringLiteral("Custom")},
             QRect(70, 152, 180, 20));
    numberField(root, "shadowSizeField", QRect(70, 176, 40, 20));
    numberField(root, "shadowDistanceXField", QRect(114, 176, 40, 20));
    numberField(root, "shadowDistanceYField", QRect(158, 176, 40, 20));
    make<ZWColorWell>(root, "shadowColor", QRect(204, 176, 46, 20));
    return root;
}

} // namespace

const QString QBTFontStyleViewController::kInterfaceFileName = QStringLiteral("FontStyle");
const QString QBTFontStyleViewController::kSystemFontNote =
    QStringLiteral("Android: Roboto,\niOS: Helvetica Neue or San Francisco.");

void QBTFontStyleViewController::registerInterfaceFile()
{
    // call_once keeps the registration to a single run, however many controllers are constructed
    // and from whichever threads.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::Declaration declaration;
        declaration.outlets = {QStringLiteral("fontTypeSeg"),   QStringLiteral("fontInfo"),
                               QStringLiteral("fontPopup"),     QStringLiteral("familyMemberPopup"),
                               QStringLiteral("kerningLabel"),  QStringLiteral("kerningLabelReact"),
                               QStringLiteral("styleSeg"),      QStringLiteral("shadowSeg"),
                               QStringLiteral("shadowColor")};
        // The scrub field names come from the same table awakeFromNib uses, so the declared
        // outlets and the looked-up names cannot drift apart.
        for (const ScrubOutlet& outlet : kScrubOutlets)
            declaration.outlets.append(name(outlet.name));
        QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildFontStyle);
    });
}

QBTFontStyleViewController::QBTFontStyleViewController(const QString& interfaceFile, QObject* parent)
    : QObject(parent), m_interfaceFile(interfaceFile)
{
    // Registering here makes sure the FontStyle file is known before view() first loads
    // m_interfaceFile.
    registerInterfaceFile();
}

QBTFontStyleViewController::~QBTFontStyleViewController()
{
    // m_view is a QPointer, so if the widget was already destroyed elsewhere, data() is null and
    // the delete does nothing.
    delete m_view.data();
}

QWidget* QBTFontStyleViewController::view()
{
    // m_view is assigned before awakeFromNib runs. That ordering lets the view() call inside
    // setUseSystemFont return at once instead of loading again.
    if (!m_view) {
        m_view = QBTInterfaceFile::load(m_interfaceFile);
        awakeFromNib();
    }
    return m_view;
}

void QBTFontStyleViewController::awakeFromNib()
{
    // An outlet missing from the loaded view leaves its member null, and the later methods check
    // for that.
    m_fontTypeSeg = outlet<ZWSegmentedControl>(m_view, "fontTypeSeg");
    m_fontInfo = outlet<QLabel>(m_view, "fontInfo");
    m_fontPopup = outlet<ZWPopUpButton>(m_view, "fontPopup");
    m_familyMemberPopup = outlet<ZWPopUpButton>(m_view, "familyMemberPopup");
    m_kerningLabel = outlet<QLabel>(m_view, "kerningLabel");
    m_kerningLabelReact = outlet<QLabel>(m_view, "kerningLabelReact");
    m_styleSeg = outlet<ZWSegmentedControl>(m_view, "styleSeg");
    m_shadowSeg = outlet<ZWSegmentedControl>(m_view, "shadowSeg");
    m_shadowColor = outlet<ZWColorWell>(m_view, "shadowColor");

    // The number fields become scrub fields, in tabbing order, each with its increment.
    ZWNumberScrubField** scrubOutlets[] = {&m_sizeField,       &m_lineSpacingField,     &m_kerningField,
                                           &m_shadowSizeField, &m_shadowDistanceXField, &m_shadowDistanceYField};
    // A field that cannot be replaced leaves its member null. It gets no increment or delegate,
    // and it stays out of the tab chain.
    for (int i = 0; i < 6; ++i) {
        ZWNumberScrubField* field =
            ZWReplaceInputFieldWithNumberScrubField(outlet<QLineEdit>(m_view, kScrubOutlets[i].name), 2);
        *scrubOutlets[i] = field;
        if (!field)
            continue;
        field->setIncrement(kScrubOutlets[i].increment);
        field->setInterfaceTint(1);
        field->setDelegate(this);
        m_tabbableScrubFields.append(field);
    }
    // Chains the fields pairwise, so Tab goes from each field to the next one in table order.
    for (qsizetype i = 1; i < m_tabbableScrubFields.size(); ++i)
        QWidget::setTabOrder(m_tabbableScrubFields[i - 1], m_tabbableScrubFields[i]);

    // m_hasOverrideButtons is read only here, which is why it must be set before the first view()
    // call.
    if (m_hasOverrideButtons) {
        m_sizeOverrideButton = createOverrideButtonNextToView(m_sizeField, kSizeOverrideTag);
        m_lineSpacingOverrideButton = createOverrideButtonNextToView(m_lineSpacingField, kLineSpacingOverrideTag);
        m_kerningOverrideButton = createOverrideButtonNextToView(m_kerningField, kKerningOverrideTag);
    }
    // Sets the default mode: custom font, with the popups shown and the note hidden.
    setUseSystemFont(false);
}

ZWSegmentedControl* QBTFontStyleViewController::createOverrideButtonNextToView(QWidget* field, int tag)
{
    if (!field)
        return nullptr;
    const QRect frame = field->geometry();
    // The button sits 22 points to the right of the field's right edge and 1 point above its top,
    // in the field's parent. It is created with zero size.
    ZWSegmentedControl* button = QBTClipInspectorBase::newOverrideButton(
        QRectF(frame.x() + frame.width() + 22, frame.y() - 1, 0, 0), field->parentWidget());
    button->setSizePolicy(field->sizePolicy());
    ZWSetViewTag(button, tag);
    return button;
}

void QBTFontStyleViewController::setUseSystemFont(bool value)
{
    view(); // loading shows the custom font first
    m_useSystemFont = value;
    if (m_fontTypeSeg)
        m_fontTypeSeg->setSelectedSegment(value ? 0 : 1);
    if (m_fontPopup)
        m_fontPopup->setVisible(!value);
    if (m_familyMemberPopup)
        m_familyMemberPopup->setVisible(!value);
    if (m_fontInfo) {
        m_fontInfo->setVisible(value);
        if (value)
            m_fontInfo->setText(kSystemFontNote);
    }
}

void QBTFontStyleViewController::setSupportedFontNames(const std::optional<QStringList>& names)
{
    // m_hasSupportedFontNames separates "never set" from "set to an empty list". A first call with
    // an empty list still goes on and installs an empty menu, while a repeat of the current list
    // returns early.
    if (!names || (m_hasSupportedFontNames && *names == m_supportedFontNames))
        return;
    view();
    m_supportedFontNames = *names;
    m_hasSupportedFontNames = true;
    ZWMenuModel menu(QStringLiteral("<fontFamilies>"));
    for (const QString& family : m_supportedFontNames)
        menu.addItem(family);
    if (m_fontPopup)
        m_fontPopup->setMenuModel(menu);
    // Logs the number of families now in the menu.
    ZWLog(QStringLiteral("%s: recreated menu, %ld fonts"), ZW_METHOD_NAME, qint64(menu.count()));
}

QString QBTFontStyleViewController::faceTitleForPostScriptName(const QString& postScriptName)
{
    // Only the first dash counts. "Sans-BoldItalic" gives "BoldItalic", "A-B-C" gives "B-C", and
    // "Sans" gives "Regular".
    const qsizetype dash = postScriptName.indexOf(QLatin1Char('-'));
    return dash < 0 ? QStringLiteral("Regular") : postScriptName.mid(dash + 1);
}

void QBTFontStyleViewController::fillFacesOfFamily(const QString& family)
{
    // A null family keeps both the face list and the menu. An empty but non-null family clears
    // them both.
    if (family.isNull())
        return;
    m_fontsInFamily.clear();
    ZWMenuModel menu(QStringLiteral("<fonts>"));
    for (const ZWFontFace& face : ZWFontConfiguration::facesOfFamily(family)) {
        // Faces whose font cannot be made are skipped in both m_fontsInFamily and the menu, so the
        // two stay the same length.
        ZWFontPtr font = ZWFont::fontWithName(face.postScriptName, kFaceMenuPointSize);
        if (!font)
            continue;
        m_fontsInFamily.append(font);
        menu.addItem(faceTitleForPostScriptName(face.postScriptName)).setRepresentedObject(face.postScriptName);
    }
    if (m_familyMemberPopup)
        m_familyMemberPopup->setMenuModel(menu);
}

void QBTFontStyleViewController::selectFace(const QString& postScriptName)
{
    if (!m_familyMemberPopup)
        return;
    // If the name is not in the menu, or is null, the first face is selected; an empty menu is
    // left as it is.
    if (!m_familyMemberPopup->selectItemWithRepresentedObject(postScriptName) && m_familyMemberPopup->count() > 0)
        m_familyMemberPopup->setCurrentIndex(0);
}

void QBTFontStyleViewController::showTraits(quint64 traits)
{
    if (!m_styleSeg)
        return;
    // Segment 0 shows the italic bit and segment 1 the bold bit. Other trait bits are ignored.
    m_styleSeg->setSelected(traits & ZWFontConfiguration::kItalicTrait, 0);
    m_styleSeg->setSelected(traits & ZWFontConfiguration::kBoldTrait, 1);
}

quint64 QBTFontStyleViewController::traitsOfStyleSeg() const
{
    quint64 traits = 0;
    if (m_styleSeg && m_styleSeg->isSelectedForSegment(0))
        traits |= ZWFontConfiguration::kItalicTrait;
    if (m_styleSeg && m_styleSeg->isSelectedForSegment(1))
        traits |= ZWFontConfiguration::kBoldTrait;
    return traits;
}

void QBTFontStyleViewController::takeValuesFromTextStyleDescriptor(const QBTTextStyleDescriptor& style)
{
    // Also loads the view. For a system-font style the family and face popups keep whatever they
    // showed before; only size and traits are refreshed.
    setUseSystemFont(style.useSystemFont());
    if (!style.useSystemFont()) {
        if (m_fontPopup)
            m_fontPopup->selectItemWithTitle(style.customFontFamily());
        fillFacesOfFamily(style.customFontFamily());
        selectFace(style.customFontPostscriptName());
    }
    if (m_sizeField)
        m_sizeField->setDoubleValue(style.baseFontSizeInPoints());
    showTraits(style.fontTraits());
}

void QBTFontStyleViewController::takeValuesFromFont(const ZWFontPtr& font)
{
    view();
    const QString family = font ? font->familyName() : QString();
    if (m_fontPopup)
        m_fontPopup->selectItemWithTitle(family);
    fillFacesOfFamily(family);
    selectFace(font ? font->fontName() : QString());
    if (m_sizeField)
        m_sizeField->setDoubleValue(font ? font->pointSize() : 0);
    showTraits(font ? font->traitMask() : 0);
}

QString QBTFontStyleViewController::fontFamily() const
{
    // With a custom font but no family selected, this falls through to the system font's family.
    if (!m_useSystemFont && m_fontPopup && m_fontPopup->selectedItem())
        return m_fontPopup->selectedItem()->title();
    // The system family comes from a 10-point font; when that font cannot be made, the family is a
    // null string.
    const ZWFontPtr system = ZWFont::fontWithName(QBTClipBaseElement::availableAppleSystemFontName(), 10);
    return system ? system->familyName() : QString();
}

ZWFontPtr QBTFontStyleViewController::fontWithUIValues()
{
    view();
    const QString family = fontFamily();
    const double size = m_sizeField ? m_sizeField->doubleValue() : 0;
    const ZWMenuItem* face = m_familyMemberPopup ? m_familyMemberPopup->selectedItem() : nullptr;
    const QString faceName = face ? face->representedObject().toString() : QString();
    ZWFontPtr font;
    // The chosen face is used only if the font configuration knows its PostScript name. Otherwise
    // the failure is logged and the family-and-traits lookup below is used.
    if (!faceName.isEmpty()) {
        if (ZWFontConfiguration::faceWithPostScriptName(faceName))
            font = ZWFont::fontWithName(faceName, size);
        else
            ZWLog(QStringLiteral("%s: could not get font descriptor (font name: '%@')"), ZW_METHOD_NAME, faceName);
    }
    // In system-font mode the face popup is ignored, and the font is the system family with the
    // style segments' traits.
    if (m_useSystemFont || !font)
        font = ZWFont::fontWithFamilyAndTraits(family, traitsOfStyleSeg(), size);
    return font;
}

QBTTextStyleDescriptorPtr QBTFontStyleViewController::textStyleDescriptorWithUIValues()
{
    view();
    const QString family = fontFamily();
    auto style = std::make_shared<QBTTextStyleDescriptor>();
    // The font type comes from the segment's current selection, not from m_useSystemFont.
    style->setUseSystemFont(m_fontTypeSeg && m_fontTypeSeg->selectedSegment() == 0);
    style->setCustomFontFamily(family);
    if (!style->useSystemFont()) {
        const ZWMenuItem* face = m_familyMemberPopup ? m_familyMemberPopup->selectedItem() : nullptr;
        style->setCustomFontPostscriptName(face ? face->representedObject().toString() : QString());
    }
    style->setBaseFontSizeInPoints(m_sizeField ? m_sizeField->doubleValue() : 0);
    quint64 traits = 0;
    // A chosen face supplies its italic and bold bits, read from a 10-point instance. Without a
    // face, which includes every system-font style, the traits come from the style segments, and
    // the PostScript name is filled in from the matching font when one exists.
    if (!style->customFontPostscriptName().isEmpty()) {
        // The chosen face decides the traits.
        const ZWFontPtr font = ZWFont::fontWithName(style->customFontPostscriptName(), kFaceMenuPointSize);
        traits = font ? font->traitMask() & (ZWFontConfiguration::kItalicTrait | ZWFontConfiguration::kBoldTrait) : 0;
    } else {
        traits = traitsOfStyleSeg();
        if (const ZWFontPtr match = ZWFont::fontWithFamilyAndTraits(family, traits, style->baseFontSizeInPoints()))
            style->setCustomFontPostscriptName(match->fontName());
    }
    style->setFontTraits(traits);
    return style;
}

ZWAttributedText QBTFontStyleViewController::sampleForTextStyleDescriptor(const QBTTextStyleDescriptor& style)
{
    // A size of 12 gives " 12.0pt", with the leading space included.
    const QString sizeText = QString::asprintf(" %.1fpt", style.baseFontSizeInPoints());
    // Loads the style into the controls, so fontWithUIValues below reads the controls' version of
    // it.
    takeValuesFromTextStyleDescriptor(style);
    const ZWFontPtr font = fontWithUIValues();
    const double sampleSize = style.useSystemFont() ? kSystemSampleSize : kCustomSampleSize;
    ZWFontPtr sampleFont = font ? ZWFont::fontWithName(font->fontName(), sampleSize) : nullptr;
    // If there is no font, or it cannot be made at the sample size, the text is drawn in the
    // system font at that size.
    if (!sampleFont) {
        ZWLog(QStringLiteral("** %s: no font: %@"), ZW_METHOD_NAME, font ? font->description() : QStringLiteral("(null)"));
        sampleFont = ZWFont::systemFontOfSize(sampleSize);
    }
    // A fully transparent colour, passed as the last element of every run.
    const ZWColor clear = ZWColor::colorWithWhite(1.0, 0.0);
    // A custom style gives one line: the font's display name followed by the size text.
    if (!style.useSystemFont()) {
        const ZWColor customColor = ZWColor::colorWithRGBA(0.06, 0.09, 0.13, 0.55);
        return ZWAttributedText({(font ? font->displayName() : QString()) + sizeText, sampleFont, customColor, clear});
    }
    // A system style gives two lines: the size line with the maximum line height below, then a
    // line naming the Android system font.
    ZWAttributedText sample({QStringLiteral("System font, %1\n").arg(sizeText), sampleFont,
                             ZWColor::colorWithRGBA(0.01, 0.28, 0.24, 0.68), clear});
    sample.setMaximumLineHeight(sampleSize + kSampleLineHeightAddition);
    // Without an installed Roboto the line is drawn in the sample font.
    ZWFontPtr android = ZWFont::fontWithFamilyAndTraits(QStringLiteral("Roboto"), style.fontTraits(), sampleFont->pointSize());
    if (!android)
        android = sampleFont;
    sample.appendRun({QStringLiteral("Android system font: Roboto"), android,
                      ZWColor::colorWithRGBA(0.05, 0.18, 0.55, 0.68), clear});
    return sample;
}

void QBTFontStyleViewController::startTabbingBetweenScrubFields(ZWNumberScrubField*)
{
    // Tab focus is added to each field's existing focus policy with an OR, so no other focus flags
    // are lost.
    for (ZWNumberScrubField* field : m_tabbableScrubFields)
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
}

// The fields stay reachable by Tab, so that the next Tab goes on from the field reached.
void QBTFontStyleViewController::endTabbingBetweenScrubFields(ZWNumberScrubField*) {}
