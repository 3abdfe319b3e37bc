#pragma once

#include "QBTPropertiesViewController.h"
#include "ZWMenuModel.h"
#include "ZWObject.h"

#include <QHash>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QBTIconTemplateProviding;
class TBNMutablePatch;
class ZWColorWell;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The property panel of a button element. It offers the button's controls; the element pane connects
// them, fills them from the inspected button and writes the edits. The panel itself turns the five
// number fields into scrub fields, builds the icon-template menu (each template with a small preview,
// cached in memory and as PNG files in the caches folder) and builds the border and background
// colour-style menus from fixed styles and the project's data slots.
class QBTButtonClipPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ButtonClipProperties"
    // Data slot items of the colour-style menus are tagged from here.
    static constexpr int kFirstDataSlotTag = 81000;
    // The icon previews' size in points; their PNG files hold twice the pixels.
    static constexpr int kIconSize = 20;
    // Keys of the colour-style items' dictionaries.
    static const QString kBorderColorStyleKey;     // "buttonBorderColorStyle"
    static const QString kBackgroundColorStyleKey; // "buttonBackgroundColorStyle"
    static const QString kDataSlotKey;             // "dataSlot"

    explicit QBTButtonClipPropertiesViewController(const QString& interfaceFile = kInterfaceFileName,
                                                   QObject* parent = nullptr);

    static void registerInterfaceFile();

    ZWSegmentedControl* buttonStyleSeg() const { return m_buttonStyleSeg; }
    QLabel* infoField() const { return m_infoField; }
    QLineEdit* buttonLabelField() const { return m_buttonLabelField; }
    ZWNumberScrubField* paddingField() const { return m_paddingField; }
    ZWNumberScrubField* yOffsetField() const { return m_yOffsetField; }
    QPushButton* editImageButton() const { return m_editImageButton; }
    QPushButton* importImageButton() const { return m_importImageButton; }
    ZWSegmentedControl* iconPositionSeg() const { return m_iconPositionSeg; }
    ZWPopUpButton* iconTemplatePopup() const { return m_iconTemplatePopup; }
    ZWNumberScrubField* iconPaddingField() const { return m_iconPaddingField; }
    ZWPopUpButton* borderStylePopup() const { return m_borderStylePopup; }
    ZWPopUpButton* backgroundStylePopup() const { return m_backgroundStylePopup; }
    ZWNumberScrubField* borderWidthField() const { return m_borderWidthField; }
    ZWNumberScrubField* cornerRadiusField() const { return m_cornerRadiusField; }
    ZWColorWell* borderColorWell() const { return m_borderColorWell; }
    ZWColorWell* backgroundColorWell() const { return m_backgroundColorWell; }
    QCheckBox* useThemeBezelOnAndroidCheckbox() const { return m_useThemeBezelOnAndroidCheckbox; }

    // The icon-template menu: "Not from template" (no object: it clears the template), a separator, then
    // one item per installed icon template with its preview, each running `action`.
    void populateIconTemplatePopup(const ZWMenuItem::Action& action);
    // The border and background colour-style menus: "None", "Same as content" (background: "App
    // theme"), "Custom", a separator, then the data slots of `appPatch` tagged from 81000; each item
    // stands for a dictionary of the style (and the slot).
    void populateBorderStylePopup(const ZWMenuItem::Action& action, const TBNMutablePatch* appPatch);
    void populateBackgroundStylePopup(const ZWMenuItem::Action& action, const TBNMutablePatch* appPatch);
    static ZWMenuModel colorStyleMenu(const QString& styleKey, const QString& secondTitle,
                                      const ZWMenuItem::Action& action, const TBNMutablePatch* appPatch);

    // The template's preview of kIconSize points: from memory, from its PNG in the caches folder, or
    // drawn by the template (and written there). Null when the template draws nothing.
    static QImage imageForIconTemplatePlugin(const QBTIconTemplateProviding& plugin);
    // The PNG of a template: "icons" in the caches folder, one safe file name made of the package
    // identifier and the template file's name.
    static QString iconCachePath(const QBTIconTemplateProviding& plugin);
    // Previews drawn or read in this process, by file and modification date of the template.
    static QHash<QString, QImage>& iconCacheDict();

private:
    ZWSegmentedControl* m_buttonStyleSeg = nullptr;
    QLabel* m_infoField = nullptr;
    QLineEdit* m_buttonLabelField = nullptr;
    ZWNumberScrubField* m_paddingField = nullptr;
    ZWNumberScrubField* m_yOffsetField = nullptr;
    QPushButton* m_editImageButton = nullptr;
    QPushButton* m_importImageButton = nullptr;
    ZWSegmentedControl* m_iconPositionSeg = nullptr;
    ZWPopUpButton* m_iconTemplatePopup = nullptr;
    ZWNumberScrubField* m_iconPaddingField = nullptr;
    ZWPopUpButton* m_borderStylePopup = nullptr;
    ZWPopUpButton* m_backgroundStylePopup = nullptr;
    ZWNumberScrubField* m_borderWidthField = nullptr;
    ZWNumberScrubField* m_cornerRadiusField = nullptr;
    ZWColorWell* m_borderColorWell = nullptr;
    ZWColorWell* m_backgroundColorWell = nullptr;
    QCheckBox* m_useThemeBezelOnAndroidCheckbox = nullptr;
};
