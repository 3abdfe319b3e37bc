#pragma once

#include "QBTTextStyleDescriptor.h"
#include "ZWAttributedText.h"
#include "ZWFont.h"
#include "ZWNumberScrubFieldDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QLabel;
class QWidget;
class ZWColorWell;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The editor of a text style that every text pane embeds: font type (system or custom font), family,
// face, size, italic and bold, line spacing, kerning and the text shadow. It fills the family and face
// menus, converts between its controls and a text style or a font, and draws short samples of a style.
//
// The editor changes no model: its owner connects the controls' signals to its own actions, reads the
// values back (textStyleDescriptorWithUIValues, fontWithUIValues and the remaining controls) and
// makes the undoable change. Owners that want per-format override buttons next to the size,
// line-spacing and kerning fields set hasOverrideButtons before they first ask for the view.
class QBTFontStyleViewController : public QObject, public ZWNumberScrubFieldDelegate {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "FontStyle"
    static constexpr int kSizeOverrideTag = 701;
    static constexpr int kLineSpacingOverrideTag = 702;
    static constexpr int kKerningOverrideTag = 703;
    // The note shown instead of the family and face popups in system-font mode.
    static const QString kSystemFontNote;

    explicit QBTFontStyleViewController(const QString& interfaceFile = kInterfaceFileName, QObject* parent = nullptr);
    ~QBTFontStyleViewController() override;

    // Makes the editor's file known to QBTInterfaceFile (once).
    static void registerInterfaceFile();

    // The editor's view, loaded (and its controls prepared) at the first call.
    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    // Takes effect only when set before the view loads.
    bool hasOverrideButtons() const { return m_hasOverrideButtons; }
    void setHasOverrideButtons(bool value) { m_hasOverrideButtons = value; }

    // --- controls (null before the view loads)
    ZWSegmentedControl* fontTypeSeg() const { return m_fontTypeSeg; }
    QLabel* fontInfo() const { return m_fontInfo; }
    ZWPopUpButton* fontPopup() const { return m_fontPopup; }
    ZWPopUpButton* familyMemberPopup() const { return m_familyMemberPopup; }
    ZWNumberScrubField* sizeField() const { return m_sizeField; }
    ZWNumberScrubField* lineSpacingField() const { return m_lineSpacingField; }
    ZWNumberScrubField* kerningField() const { return m_kerningField; }
    QLabel* kerningLabel() const { return m_kerningLabel; }
    QLabel* kerningLabelReact() const { return m_kerningLabelReact; }
    ZWSegmentedControl* styleSeg() const { return m_styleSeg; }
    ZWSegmentedControl* shadowSeg() const { return m_shadowSeg; }
    ZWNumberScrubField* shadowSizeField() const { return m_shadowSizeField; }
    ZWNumberScrubField* shadowDistanceXField() const { return m_shadowDistanceXField; }
    ZWNumberScrubField* shadowDistanceYField() const { return m_shadowDistanceYField; }
    ZWColorWell* shadowColor() const { return m_shadowColor; }
    ZWSegmentedControl* sizeOverrideButton() const { return m_sizeOverrideButton; }
    ZWSegmentedControl* lineSpacingOverrideButton() const { return m_lineSpacingOverrideButton; }
    ZWSegmentedControl* kerningOverrideButton() const { return m_kerningOverrideButton; }
    // Size, line spacing, kerning, shadow size, shadow distance X and Y, in that order.
    const QList<ZWNumberScrubField*>& tabbableScrubFields() const { return m_tabbableScrubFields; }

    // --- values
    bool useSystemFont() const { return m_useSystemFont; }
    // Selects the font type's segment (0 system, 1 custom), shows the family and face popups only for a
    // custom font and the note only for the system font.
    void setUseSystemFont(bool value);
    QStringList supportedFontNames() const { return m_supportedFontNames; }
    // Rebuilds the family menu "<fontFamilies>" for a list different from the current one; none or an
    // equal list changes nothing.
    void setSupportedFontNames(const std::optional<QStringList>& names);
    // Every face of the family in the face menu, each at 10 points.
    const QList<ZWFontPtr>& fontsInFamily() const { return m_fontsInFamily; }

    void takeValuesFromTextStyleDescriptor(const QBTTextStyleDescriptor& style);
    // A null font keeps the face menu, selects its first face, shows size 0 and clears both styles.
    void takeValuesFromFont(const ZWFontPtr& font);
    // The font the controls stand for: the chosen face, else the family's face with the chosen traits.
    ZWFontPtr fontWithUIValues();
    // A new style of the controls' font type, family, face, size and traits (the chosen face decides the
    // traits); spacing, kerning and shadow keep the new style's defaults.
    QBTTextStyleDescriptorPtr textStyleDescriptorWithUIValues();
    // A short sample of the style drawn in its font. Loads the style into the controls.
    ZWAttributedText sampleForTextStyleDescriptor(const QBTTextStyleDescriptor& style);

    // The family the controls stand for: the chosen family for a custom font, else the system font's.
    QString fontFamily() const;
    // A face menu title: what follows the first "-" of a PostScript name, else "Regular".
    static QString faceTitleForPostScriptName(const QString& postScriptName);

    // The scrub fields' delegate calls: Tab moves between the six fields while tabbing.
    void startTabbingBetweenScrubFields(ZWNumberScrubField* field) override;
    void endTabbingBetweenScrubFields(ZWNumberScrubField* field) override;

private:
    void awakeFromNib();
    void fillFacesOfFamily(const QString& family);
    void selectFace(const QString& postScriptName);
    void showTraits(quint64 traits);
    quint64 traitsOfStyleSeg() const;
    ZWSegmentedControl* createOverrideButtonNextToView(QWidget* field, int tag);

    QString m_interfaceFile;
    QPointer<QWidget> m_view;
    bool m_hasOverrideButtons = false;
    bool m_useSystemFont = false;
    QStringList m_supportedFontNames;
    bool m_hasSupportedFontNames = false;
    QList<ZWFontPtr> m_fontsInFamily;
    QList<ZWNumberScrubField*> m_tabbableScrubFields;

    ZWSegmentedControl* m_fontTypeSeg = nullptr;
    QLabel* m_fontInfo = nullptr;
    ZWPopUpButton* m_fontPopup = nullptr;
    ZWPopUpButton* m_familyMemberPopup = nullptr;
    ZWNumberScrubField* m_sizeField = nullptr;
    ZWNumberScrubField* m_lineSpacingField = nullptr;
    ZWNumberScrubField* m_kerningField = nullptr;
    QLabel* m_kerningLabel = nullptr;
    QLabel* m_kerningLabelReact = nullptr;
    ZWSegmentedControl* m_styleSeg = nullptr;
    ZWSegmentedControl* m_shadowSeg = nullptr;
    ZWNumberScrubField* m_shadowSizeField = nullptr;
    ZWNumberScrubField* m_shadowDistanceXField = nullptr;
    ZWNumberScrubField* m_shadowDistanceYField = nullptr;
    ZWColorWell* m_shadowColor = nullptr;
    ZWSegmentedControl* m_sizeOverrideButton = nullptr;
    ZWSegmentedControl* m_lineSpacingOverrideButton = nullptr;
    ZWSegmentedControl* m_kerningOverrideButton = nullptr;
};
