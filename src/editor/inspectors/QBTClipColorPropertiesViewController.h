#pragma once

#include "QBTColorSource.h"
#include "QBTPropertiesViewController.h"
#include "ZWMenuModel.h"

class QAbstractButton;
class QBTAppPatchRootNode;
class QLabel;
class ZWColorWell;
class ZWPopUpButton;

// The panel with which a designer chooses where a colour comes from: one of the app's four theme
// colours, a custom colour or a data slot's value. The element pane and the screen inspector embed it.
//
// The panel changes no model. Its owner answers colorAction (a choice button clicked, or the custom
// well's colour picked), works out the new source with colorSourceForAction, writes it as one undo step
// and shows it again with displayColorSource. The owner fills the data-slot popup and answers its
// dataSlotAction itself.
class QBTClipColorPropertiesViewController : public QBTPropertiesViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ClipColorProperties"

    // The choice buttons (one radio group) and the wells of the four theme colours.
    static constexpr int kPrimaryTag = 401;       // colour role 2
    static constexpr int kHighlightTag = 402;     // colour role 1
    static constexpr int kBaseTextTag = 403;      // colour role 0
    static constexpr int kSecondaryTextTag = 404; // colour role 3
    static constexpr int kCustomTag = 499;
    static constexpr int kDataSlotTag = 600;
    // 501 primary, 502 highlight, 503 base text, 504 secondary text.
    static constexpr int kFirstThemeWellTag = 501;

    // Loads the panel's view from `interfaceFile` (the panel's own file unless a test gives another).
    explicit QBTClipColorPropertiesViewController(const QString& interfaceFile = kInterfaceFileName,
                                                  QObject* parent = nullptr);

    // Makes the panel's file known to QBTInterfaceFile (once).
    static void registerInterfaceFile();

    // The choice button or theme well of `tag`, or null.
    QAbstractButton* choiceButton(int tag) const;
    ZWColorWell* themeColorWell(int tag) const;
    ZWColorWell* customColorWell() const { return m_customColorWell; }
    QLabel* customColorInfo() const { return m_customColorInfo; }
    ZWPopUpButton* colorDataSlotPopup() const { return m_colorDataSlotPopup; }
    QLabel* appColorsInfo() const { return m_appColorsInfo; }

    // Shows the app's four theme colours in the wells 501–504: each role's colour, or the value of the
    // role's data slot when that is a text slot holding a colour string. A null root changes nothing.
    void updateColorStyleDisplay(const QBTAppPatchRootNode* root);

    // Shows `source`: custom colour → button 499 on, its well enabled with the colour (when there is
    // one), the note shown, the popup disabled; data slot → button 600 on, the well disabled, the popup
    // enabled with `dataSlotMenu` and the slot's item selected (none when absent); theme colour → button
    // by role (1 → 402, 2 → 401, 3 → 404, anything else → 403), well and popup disabled.
    void displayColorSource(const QBTColorSource& source, const ZWMenuModel& dataSlotMenu);

    // The source after an action of `sender` on `current`: the buttons 401–404 choose a theme role and
    // clear both flags, 499 the custom colour and 600 the data slot (the role stays); any other sender
    // leaves the mode. Whenever the result uses the custom colour it takes the custom well's colour.
    QBTColorSource colorSourceForAction(QObject* sender, const QBTColorSource& current) const;

    // The colour role a theme button stands for, or -1.
    static qint64 roleForTag(int tag);
    // The theme button of a role; 403 for a role outside 0–3.
    static int tagForRole(qint64 role);

signals:
    // A choice button was clicked or a colour was picked for the custom well.
    void colorAction(QObject* sender);
    // An item of the data-slot popup was chosen.
    void dataSlotAction(const ZWMenuItem& item);

private:
    ZWColorWell* m_customColorWell = nullptr;
    QLabel* m_customColorInfo = nullptr;
    ZWPopUpButton* m_colorDataSlotPopup = nullptr;
    QLabel* m_appColorsInfo = nullptr;
};
