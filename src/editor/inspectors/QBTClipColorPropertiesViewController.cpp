/*
 * Builds and drives the panel that chooses where a clip's colour comes from: six exclusive choice
 * buttons, four display-only wells for the app's theme colours, a custom colour well and a
 * data-slot popup. The panel's view is built in code by buildPanel and registered once under
 * kInterfaceFileName, and the constructor then finds its parts by outlet name or tag. Clicks and
 * colour picks become colorAction or dataSlotAction signals. The owner turns a colorAction into a
 * new source with colorSourceForAction and shows the result through displayColorSource. Tags
 * 401–404 map to colour roles through roleForTag and tagForRole, which are inverses for roles 0–3.
 */
#include "QBTClipColorPropertiesViewController.h"

#include "QBTAppPatchRootNode.h"
#include "QBTColorUtils.h"
#include "QBTInterfaceFile.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWPopUpButton.h"
#include "ZWViewWithTag.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <mutex>

namespace {

// These outlet names are shared by buildPanel, the registration and the constructor's lookups, so
// renaming one of them in only one place leaves the matching member null.
const QString kCustomColorWellOutlet = QStringLiteral("customColorWell");
const QString kCustomColorInfoOutlet = QStringLiteral("customColorInfo");
const QString kColorDataSlotPopupOutlet = QStringLiteral("colorDataSlotPopup");
const QString kAppColorsInfoOutlet = QStringLiteral("appColorsInfo");

using P = QBTClipColorPropertiesViewController;
// The order matches the titles in buildPanel. Index i pairs choice tag 401+i with theme well 501+i
// for the first four entries, so primary pairs with 501 and secondary text with 504. The
// constructor and displayColorSource walk this array to reach every choice button.
constexpr int kChoiceTags[] = {P::kPrimaryTag, P::kHighlightTag,  P::kBaseTextTag,
                               P::kSecondaryTextTag, P::kCustomTag, P::kDataSlotTag};

// Lays out one row per choice, 24 points apart and starting at y = 24, inside a 240×214 root named
// after the interface file.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = new QWidget(parent);
    root->setObjectName(P::kInterfaceFileName);
    root->resize(240, 214);
    auto* appInfo = new QLabel(QStringLiteral("App colours are set in App Settings."), root);
    appInfo->setObjectName(kAppColorsInfoOutlet);
    appInfo->setGeometry(10, 4, 220, 16);
    // The button group makes the six radio buttons exclusive, so checking one unchecks the others.
    auto* group = new QButtonGroup(root);
    const QString titles[] = {QStringLiteral("Primary"),       QStringLiteral("Highlight"),
                              QStringLiteral("Base text"),     QStringLiteral("Secondary text"),
                              QStringLiteral("Custom colour"), QStringLiteral("From data slot")};
    int y = 24;
    for (int i = 0; i < 6; ++i) {
        auto* button = new QRadioButton(titles[i], root);
        ZWSetViewTag(button, kChoiceTags[i]);
        button->setGeometry(10, y, 130, 20);
        group->addButton(button);
        // Only the four theme rows get a well, and each is disabled because it only shows the app
        // colour filled in by updateColorStyleDisplay.
        if (i < 4) {
            auto* well = new ZWColorWell(root);
            ZWSetViewTag(well, P::kFirstThemeWellTag + i);
            well->setGeometry(150, y + 1, 40, 18);
            well->setEnabled(false);
        }
        y += 24;
    }
    auto* customWell = new ZWColorWell(root);
    customWell->setObjectName(kCustomColorWellOutlet);
    // Row 4, the "Custom colour" row, sits at y = 24 + 4·24 = 120, and the +1 aligns the well with
    // the theme wells, which sit at y + 1.
    customWell->setGeometry(150, 24 + 4 * 24 + 1, 40, 18);
    auto* customInfo = new QLabel(QStringLiteral("Click the well to pick a colour."), root);
    customInfo->setObjectName(kCustomColorInfoOutlet);
    // The note and the popup go below the sixth row: the note at 24 + 6·24 = 168 and the popup at
    // 188, whose 22-point height ends at 210, inside the root's height of 214.
    customInfo->setGeometry(30, 24 + 6 * 24, 200, 16);
    auto* popup = new ZWPopUpButton(root);
    popup->setObjectName(kColorDataSlotPopupOutlet);
    popup->setGeometry(30, 24 + 6 * 24 + 20, 200, 22);
    return root;
}

} // namespace

const QString QBTClipColorPropertiesViewController::kInterfaceFileName = QStringLiteral("ClipColorProperties");

void QBTClipColorPropertiesViewController::registerInterfaceFile()
{
    // call_once registers the file once, even when many panels are constructed or construction
    // happens on several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::Declaration declaration;
        declaration.outlets = {kCustomColorWellOutlet, kCustomColorInfoOutlet, kColorDataSlotPopupOutlet,
                               kAppColorsInfoOutlet};
        // The declaration lists every tag buildPanel assigns: the six choice buttons and the four
        // theme wells 501–504.
        declaration.tags = {kPrimaryTag, kHighlightTag, kBaseTextTag, kSecondaryTextTag, kCustomTag, kDataSlotTag,
                            kFirstThemeWellTag,     kFirstThemeWellTag + 1, kFirstThemeWellTag + 2,
                            kFirstThemeWellTag + 3};
        QBTInterfaceFile::registerFile(kInterfaceFileName, declaration, buildPanel);
    });
}

QBTClipColorPropertiesViewController::QBTClipColorPropertiesViewController(const QString& interfaceFile,
                                                                           QObject* parent)
    : QBTPropertiesViewController((registerInterfaceFile(), interfaceFile), parent)
{
    // Each lookup can give null when the loaded file lacks the outlet or holds another widget
    // type, for example a file given by a test. Every later use checks the member first.
    m_customColorWell = qobject_cast<ZWColorWell*>(QBTInterfaceFile::outlet(view(), kCustomColorWellOutlet));
    m_customColorInfo = qobject_cast<QLabel*>(QBTInterfaceFile::outlet(view(), kCustomColorInfoOutlet));
    m_colorDataSlotPopup = qobject_cast<ZWPopUpButton*>(QBTInterfaceFile::outlet(view(), kColorDataSlotPopupOutlet));
    m_appColorsInfo = qobject_cast<QLabel*>(QBTInterfaceFile::outlet(view(), kAppColorsInfoOutlet));

    // Each choice button sends itself as the sender, so colorSourceForAction can read the button's
    // tag to tell which choice was made.
    for (int tag : kChoiceTags)
        if (QAbstractButton* button = choiceButton(tag))
            connect(button, &QAbstractButton::clicked, this, [this, button] { emit colorAction(button); });
    if (m_customColorWell)
        connect(m_customColorWell, &ZWColorWell::colorChanged, this,
                [this] { emit colorAction(m_customColorWell); });
    if (m_colorDataSlotPopup)
        connect(m_colorDataSlotPopup, &ZWPopUpButton::action, this, [this](ZWPopUpButton* popup) {
            // A popup action with no selected item emits nothing.
            if (const ZWMenuItem* item = popup->selectedItem())
                emit dataSlotAction(*item);
        });
}

QAbstractButton* QBTClipColorPropertiesViewController::choiceButton(int tag) const
{
    // Finds the widget by tag in the current view on each call. The result is null when no widget
    // has the tag or when that widget is not a button.
    return qobject_cast<QAbstractButton*>(ZWViewWithTag(view(), tag));
}

ZWColorWell* QBTClipColorPropertiesViewController::themeColorWell(int tag) const
{
    return qobject_cast<ZWColorWell*>(ZWViewWithTag(view(), tag));
}

qint64 QBTClipColorPropertiesViewController::roleForTag(int tag)
{
    // Maps the theme button tags to roles; for example 401 gives 2 and 403 gives 0. Any other tag,
    // including 499 and 600, gives -1, which colorSourceForAction uses to tell a theme button from
    // the other choices.
    switch (tag) {
    case kPrimaryTag:
        return 2;
    case kHighlightTag:
        return 1;
    case kBaseTextTag:
        return 0;
    case kSecondaryTextTag:
        return 3;
    default:
        return -1;
    }
}

int QBTClipColorPropertiesViewController::tagForRole(qint64 role)
{
    // Every role outside 1–3 falls back to base text. For example, role 7 gives 403, and
    // roleForTag(403) then gives 0, so an unknown role is shown as role 0.
    switch (role) {
    case 1:
        return kHighlightTag;
    case 2:
        return kPrimaryTag;
    case 3:
        return kSecondaryTextTag;
    default:
        return kBaseTextTag;
    }
}

void QBTClipColorPropertiesViewController::updateColorStyleDisplay(const QBTAppPatchRootNode* root)
{
    if (!root)
        return;
    // Wells 501–504 show primary, highlight, base text and secondary text.
    constexpr qint64 kRoles[] = {2, 1, 0, 3};
    for (int i = 0; i < 4; ++i) {
        ZWColorWell* well = themeColorWell(kFirstThemeWellTag + i);
        const ZWColor color = QBTColorUtils::appColorForRole(root, kRoles[i]);
        // A missing well or an invalid colour leaves that well showing whatever it showed before.
        if (well && color.isValid())
            well->setColor(ZWQColorFromColor(color));
    }
}

void QBTClipColorPropertiesViewController::displayColorSource(const QBTColorSource& source,
                                                              const ZWMenuModel& dataSlotMenu)
{
    // Custom colour takes precedence over the data slot when both flags are set; the role only
    // decides the button when neither flag is set.
    int onTag = tagForRole(source.clipColorType);
    if (source.useCustomColor)
        onTag = kCustomTag;
    else if (source.useDataSlotColor)
        onTag = kDataSlotTag;
    // Each button's checked state is set explicitly, so exactly the chosen tag ends up checked.
    for (int tag : kChoiceTags)
        if (QAbstractButton* button = choiceButton(tag))
            button->setChecked(tag == onTag);

    if (m_customColorWell) {
        m_customColorWell->setEnabled(onTag == kCustomTag);
        // The well takes the source's colour only in custom mode and only when that colour is
        // valid; otherwise it keeps the last colour it showed.
        if (onTag == kCustomTag && source.customColor.isValid())
            m_customColorWell->setColor(ZWQColorFromColor(source.customColor));
    }
    if (m_customColorInfo)
        m_customColorInfo->setVisible(onTag == kCustomTag);
    if (m_colorDataSlotPopup) {
        m_colorDataSlotPopup->setEnabled(onTag == kDataSlotTag);
        if (onTag == kDataSlotTag) {
            // The menu is installed before selecting, so the item being selected exists in the
            // current menu. A source with no data slot selects with an empty QVariant.
            m_colorDataSlotPopup->setMenuModel(dataSlotMenu);
            m_colorDataSlotPopup->selectItemWithRepresentedObject(
                source.colorSourceDataSlot ? ZWVariant(source.colorSourceDataSlot) : QVariant());
        }
    }
}

QBTColorSource QBTClipColorPropertiesViewController::colorSourceForAction(QObject* sender,
                                                                          const QBTColorSource& current) const
{
    // Starts from the current source, so any field the action does not touch carries over
    // unchanged.
    QBTColorSource source = current;
    const int tag = ZWViewTag(qobject_cast<QWidget*>(sender));
    // Only the theme buttons' range 401–499 and the data-slot button change the mode; for any
    // other sender's tag, the flags and the role stay as in current.
    if ((tag > 400 && tag < 500) || tag == kDataSlotTag) {
        // Tags 401–404 give a role of 0 or more; 499 gives -1 and so falls through to the custom
        // branch.
        if (const qint64 role = roleForTag(tag); role >= 0) {
            source.clipColorType = role;
            source.useCustomColor = false;
            source.useDataSlotColor = false;
        } else if (tag == kCustomTag) {
            source.useCustomColor = true;
            source.useDataSlotColor = false;
        } else if (tag == kDataSlotTag) {
            source.useDataSlotColor = true;
            source.useCustomColor = false;
        }
    }
    // Custom mode always picks up the well's present colour, whether the action switched into
    // custom mode or the well itself was changed while the mode was already custom.
    if (source.useCustomColor && m_customColorWell)
        source.customColor = ZWColorFromQColor(m_customColorWell->color());
    return source;
}
