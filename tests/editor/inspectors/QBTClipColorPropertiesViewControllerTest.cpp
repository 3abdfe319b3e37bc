/*
 * Tests the clip colour panel: the outlets and tagged controls from its interface file, the theme
 * wells it paints from a root node's colours and colour data slots, how it shows a colour source,
 * and how clicks become stored edits. A small owner class plays the inspector. It reads the
 * inspected button clip into a QBTColorSource for display. On the panel's colorAction signal it
 * asks the panel for the new source and writes each field through applyEdit inside one undo group.
 * Colour checks grab a widget and compare its centre pixel, allowing a difference of 2 per
 * channel.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTButtonClip.h"
#include "QBTClipColorPropertiesViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTInterfaceFile.h"
#include "RecordingInspectorDelegate.h"
#include "VivuInspector.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWPopUpButton.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Panel = QBTClipColorPropertiesViewController;

// The colour shown in the middle of a well, as an opaque RGB triple.
QRgb wellPixel(QWidget* well)
{
    const QImage grab = EditorGrab(well);
    const QColor shown = QColor::fromRgba(EditorGrabPixel(grab, QPoint(grab.width() / 2, grab.height() / 2)));
    // Masking drops alpha so only RGB is compared, e.g. 0xFFC01030 becomes 0xC01030.
    return shown.rgb() & 0xFFFFFF;
}

// Only the theme role is set here; the display test uses this for the four roles and for
// out-of-range roles.
QBTColorSource roleSource(qint64 role)
{
    QBTColorSource source;
    source.clipColorType = role;
    return source;
}

bool nearlyEqual(QRgb a, QRgb b)
{
    // Per-channel tolerance of 2, so 0x108040 matches 0x0F8142 but not 0x108043.
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
           && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The owner of a panel in the product: it shows the element's colour source and writes the panel's
// choices through the inspector's edit path, one undo step per click.
class ColorOwner : public VivuInspector {
public:
    ColorOwner()
    {
        // The lambda forwards the clicked control as sender, which colorSourceForAction uses to
        // tell which choice was made.
        connect(&panel, &Panel::colorAction, this, [this](QObject* sender) { colorAction(sender); });
    }

    QBTButtonClip* button() const { return dynamic_cast<QBTButtonClip*>(inspectedObject()); }

    void updateDisplay() override
    {
        // Without an inspected button clip the panel keeps whatever it showed before; the empty
        // menu model means no data slot items are listed.
        if (QBTButtonClip* shown = button())
            panel.displayColorSource(QBTColorSource::fromColorable(*shown), {});
    }

    void colorAction(QObject* sender)
    {
        QBTButtonClip* target = button();
        if (!target)
            return;
        // The panel gets the current source so it can build the new one from it; the custom test
        // shows clipColorType 2 surviving a switch to custom mode.
        const QBTColorSource before = QBTColorSource::fromColorable(*target);
        const QBTColorSource after = panel.colorSourceForAction(sender, before);
        ZWUndoManager* undo = document()->undoManager();
        // Grouping makes the three or four applyEdit calls a single undo step, which the custom
        // test checks through changeCount rising by one and one undo restoring everything.
        undo->beginUndoGrouping();
        const QList<ZWObject*> targets{target};
        applyEdit(targets, QStringLiteral("clipColorType"), after.clipColorType, {});
        applyEdit(targets, QStringLiteral("useCustomColor"), after.useCustomColor, {});
        applyEdit(targets, QStringLiteral("useDataSlotColor"), after.useDataSlotColor, {});
        // customColor is written only when the new source carries a valid colour; otherwise the
        // stored custom colour is left as it was.
        if (after.customColor.isValid())
            applyEdit(targets, QStringLiteral("customColor"), QVariant::fromValue(after.customColor), {});
        undo->endUndoGrouping();
        // Refreshes so the checked button and enabled controls match the values just stored.
        updateDisplay();
    }

    Panel panel;
};

} // namespace

TEST(QBTClipColorPropertiesViewController, TheInterfaceFileYieldsItsOutletsAndTags)
{
    Panel panel;
    const QBTInterfaceFile::Declaration declaration = QBTInterfaceFile::declaration(Panel::kInterfaceFileName);
    for (const QString& outlet : declaration.outlets)
        EXPECT_NE(QBTInterfaceFile::outlet(panel.view(), outlet), nullptr) << outlet.toStdString();
    // 401 to 404 are the theme role buttons, 499 is custom and 600 is data slot, as the display
    // test's cases use them.
    for (int tag : {401, 402, 403, 404, 499, 600})
        EXPECT_NE(panel.choiceButton(tag), nullptr) << tag;
    // The four theme wells are 501 to 504, each 100 above its role's button.
    for (int tag : {501, 502, 503, 504})
        EXPECT_NE(panel.themeColorWell(tag), nullptr) << tag;
    EXPECT_NE(panel.customColorWell(), nullptr);
    EXPECT_NE(panel.customColorInfo(), nullptr);
    EXPECT_NE(panel.colorDataSlotPopup(), nullptr);
    EXPECT_NE(panel.appColorsInfo(), nullptr);
}

// A theme colour bound to a data slot shows the slot's colour only when the slot is a text slot
// holding a colour string; otherwise the stored colour.
TEST(QBTClipColorPropertiesViewController, ThemeWellsShowTheDataSlotColourOnlyFromATextSlotWithAColourString)
{
    struct Case {
        const char* name;
        qint64 slotType;
        QString value;
        QRgb expected;
    };
    const QRgb stored = 0x2050A0;
    // Only the first case expects the slot's colour; an image slot, or a text value that is not a
    // colour string, falls back to the stored colour.
    const Case cases[] = {
        {"text slot with a colour", QBTDataSlotValue::kQBTDataSlotTypeText, QStringLiteral("#C01030FF"), 0xC01030},
        {"image slot", QBTDataSlotValue::kQBTDataSlotTypeImage, QStringLiteral("#C01030FF"), stored},
        {"text slot without a colour", QBTDataSlotValue::kQBTDataSlotTypeText, QStringLiteral("red"), stored},
    };
    for (const Case& c : cases) {
        QBTAppPatchRootNode root;
        const ZWColor storedColor = ZWColorFromQColor(QColor::fromRgb(stored));
        root.setPrimaryColor(storedColor);
        root.setHighlightColor(storedColor);
        root.setBaseTextColor(storedColor);
        root.setSecondaryTextColor(storedColor);
        auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("accent"));
        slot->setSlotType(c.slotType);
        slot->setObjectValue(c.value);
        // Each role in turn: only its own well changes.
        for (int role = 0; role < 4; ++role) {
            // Exactly one of the four roles is bound to the slot in each pass; the others are
            // cleared, so a slot from the previous pass cannot carry over.
            root.setBaseTextColorDataSlot(role == 0 ? slot : nullptr);
            root.setHightlightColorDataSlot(role == 1 ? slot : nullptr);
            root.setPrimaryColorDataSlot(role == 2 ? slot : nullptr);
            root.setSecondaryTextColorDataSlot(role == 3 ? slot : nullptr);
            // A new panel in each pass, so no well keeps paint from an earlier role.
            Panel panel;
            panel.view()->show();
            panel.updateColorStyleDisplay(&root);
            // For example role 2 (primary) has button 401, so its well is 501; every other well
            // must show the stored 0x2050A0.
            const int boundWell = Panel::tagForRole(role) + 100;
            for (int tag = 501; tag <= 504; ++tag) {
                const QRgb expected = tag == boundWell ? c.expected : stored;
                EXPECT_TRUE(nearlyEqual(wellPixel(panel.themeColorWell(tag)), expected))
                    << c.name << ", role " << role << ", well " << tag << ": " << std::hex
                    << wellPixel(panel.themeColorWell(tag)) << " != " << expected;
            }
        }
    }
}

// The owner's display of the three modes, and the role that picks the theme button.
TEST(QBTClipColorPropertiesViewController, DisplayShowsOneModeAndItsControls)
{
    auto slotA = std::make_shared<QBTDataSlotNode>(QStringLiteral("a"));
    auto slotB = std::make_shared<QBTDataSlotNode>(QStringLiteral("b"));
    ZWMenuModel slotMenu;
    slotMenu.addItem(QStringLiteral("a")).setRepresentedObject(ZWVariant(slotA));
    slotMenu.addItem(QStringLiteral("b")).setRepresentedObject(ZWVariant(slotB));

    struct Case {
        const char* name;
        QBTColorSource source;
        int onTag;
    };
    QBTColorSource custom;
    custom.useCustomColor = true;
    custom.customColor = ZWColorFromQColor(QColor(0x10, 0x80, 0x40));
    QBTColorSource fromSlot;
    fromSlot.useDataSlotColor = true;
    fromSlot.colorSourceDataSlot = slotB;
    // Roles 7 and -1 are outside 0 to 3 and are expected to fall back to the base text button 403.
    const Case cases[] = {
        {"base text", roleSource(0), 403},        {"highlight", roleSource(1), 402},
        {"primary", roleSource(2), 401},          {"secondary", roleSource(3), 404},
        {"role out of range", roleSource(7), 403}, {"negative role", roleSource(-1), 403},
        {"custom", custom, 499},                      {"data slot", fromSlot, 600},
    };
    for (const Case& c : cases) {
        Panel panel;
        panel.view()->show();
        panel.displayColorSource(c.source, slotMenu);
        for (int tag : {401, 402, 403, 404, 499, 600})
            EXPECT_EQ(panel.choiceButton(tag)->isChecked(), tag == c.onTag) << c.name << ", button " << tag;
        // The custom well and its info label are active only in custom mode; the slot popup is
        // enabled only in data slot mode.
        EXPECT_EQ(panel.customColorWell()->isEnabled(), c.onTag == 499) << c.name;
        EXPECT_EQ(panel.customColorInfo()->isVisible(), c.onTag == 499) << c.name;
        EXPECT_EQ(panel.colorDataSlotPopup()->isEnabled(), c.onTag == 600) << c.name;
        if (c.onTag == 499) {
            EXPECT_TRUE(nearlyEqual(wellPixel(panel.customColorWell()), 0x108040)) << c.name;
        }
        if (c.onTag == 600) {
            // ASSERT stops the test here, so the next line never dereferences a null selection.
            ASSERT_NE(panel.colorDataSlotPopup()->selectedItem(), nullptr);
            EXPECT_EQ(panel.colorDataSlotPopup()->selectedItem()->title(), QStringLiteral("b"));
        }
    }
}

// Clicking the custom colour button stores the custom mode with the well's colour at once, as one
// step; undo restores the theme colour.
TEST(QBTClipColorPropertiesViewController, ClickingCustomStoresTheWellsColourAndUndoRestoresTheTheme)
{
    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    ColorOwner owner;
    owner.setDelegate(&host);
    QBTButtonClip& button = *project.button;
    // Role 2 is primary, which is why button 401 must be checked before the click.
    button.setClipColorType(2);
    button.setUseCustomColor(false);
    button.setUseDataSlotColor(false);
    owner.inspectObject(&button);
    owner.panel.view()->show();
    ASSERT_TRUE(owner.panel.choiceButton(401)->isChecked());
    // The well's colour is set before the click, because clicking custom stores the colour the
    // well shows at that moment.
    owner.panel.customColorWell()->setColor(QColor(0xE0, 0x40, 0x20));
    const int changesBefore = project.document->changeCount();

    QAbstractButton* customButton = owner.panel.choiceButton(499);
    // The click lands 8 points from the left edge, halfway down the button.
    QTest::mouseClick(customButton, Qt::LeftButton, {}, QPoint(8, customButton->height() / 2));

    EXPECT_TRUE(button.useCustomColor());
    EXPECT_FALSE(button.useDataSlotColor());
    // The theme role stays at 2 while custom mode is on, so undo can return to it.
    EXPECT_EQ(button.clipColorType(), 2);
    EXPECT_TRUE(nearlyEqual(ZWQColorFromColor(button.customColor()).rgb() & 0xFFFFFF, 0xE04020));
    EXPECT_TRUE(owner.panel.choiceButton(499)->isChecked());
    EXPECT_TRUE(owner.panel.customColorWell()->isEnabled());
    EXPECT_EQ(project.document->changeCount(), changesBefore + 1);

    // A single undo reverts the whole group, and canUndo then being false shows that the click
    // registered only one step.
    ASSERT_TRUE(project.document->undoManager()->undo());
    EXPECT_FALSE(button.useCustomColor());
    EXPECT_EQ(button.clipColorType(), 2);
    EXPECT_FALSE(project.document->undoManager()->canUndo());
    // The display is refreshed explicitly before the buttons are checked, so the primary button
    // reflects the restored role.
    owner.updateDisplay();
    EXPECT_TRUE(owner.panel.choiceButton(401)->isChecked());

    // A theme button then picks its role and turns the custom colour off.
    QAbstractButton* highlight = owner.panel.choiceButton(402);
    // Button 402 is highlight, role 1; the owner's edit also writes useCustomColor false.
    QTest::mouseClick(highlight, Qt::LeftButton, {}, QPoint(8, highlight->height() / 2));
    EXPECT_EQ(button.clipColorType(), 1);
    EXPECT_FALSE(button.useCustomColor());
}
