// The tool palette: its buttons from the items, selection by click and by identifier, what the
// delegate hears, and what the buttons show.

#include "EditorTestSupport.h"
#include "ZWGToolbarViewController_cocoa.h"
#include "ZWGViewControllerActionDelegate.h"
#include "ZWLog.h"
#include "ZWUIKeys.h"

#include <QAbstractButton>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// One delegate call, kept with the palette's selection at that moment, so a test can see the
// selection had already changed when the delegate heard.
struct Action {
    QObject* viewController;
    QVariant context;
    QVariant info;
    QString selectedIdentifier; // the palette's selection when the action came
};

class RecordingActionDelegate : public ZWGViewControllerActionDelegate {
public:
    QList<Action> actions;
    void actionInViewController(QObject* viewController, const QVariant& context, const QVariant& info) override
    {
        const auto* palette = qobject_cast<ZWGToolbarViewController_cocoa*>(viewController);
        // The cast yields null for any other view controller, and the recorded selection is then a
        // null string.
        actions.append({viewController, context, info, palette ? palette->identifierOfSelectedItem() : QString()});
    }
};

QImage solidImage(QColor color)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Builds one item map with identifier, shortcut key and tool tip; an invalid icon leaves the icon
// key out entirely, as the third tool needs.
QVariantMap item(const QString& identifier, const QVariant& icon, const QString& key, const QString& toolTip)
{
    QVariantMap map{{kZWUIKey_Identifier, identifier},
                    {QStringLiteral("shortcutKey"), key},
                    {QStringLiteral("toolTip"), toolTip}};
    if (icon.isValid())
        map.insert(kZWUIKey_Icon, icon);
    return map;
}

// Three tools; the last has no icon image and a label instead.
QVariantList threeTools()
{
    QVariantMap pen = item(QStringLiteral("drawShape"), QVariant(), QStringLiteral("p"), QStringLiteral("Draw Shape\n\nShortcut key: P"));
    pen.insert(kZWUIKey_Label, QStringLiteral("draw"));
    return {item(QStringLiteral("select"), solidImage(Qt::red), QStringLiteral("a"), QStringLiteral("Select / Move\n\nShortcut key: A")),
            item(QStringLiteral("zoom"), solidImage(Qt::blue), QStringLiteral("z"), QStringLiteral("Zoom\n\nShortcut key: Z")), pen};
}

} // namespace

TEST(ZWGToolbarViewController_cocoa, BuildsAButtonPerItemAndReportsClicks)
{
    ZWGToolbarViewController_cocoa palette;
    RecordingActionDelegate delegate;
    palette.setDelegate(&delegate);
    // With no items there is nothing to select yet.
    EXPECT_TRUE(palette.identifierOfSelectedItem().isNull());
    palette.setToolbarItems(threeTools());
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("select"));
    // Setting items builds no buttons; they appear only once view() loads the view.
    EXPECT_TRUE(palette.buttonViews().isEmpty());

    QWidget* view = palette.view();
    EditorTestWindow window(view, QSize(34, 110));
    const QList<QAbstractButton*> buttons = palette.buttonViews();
    ASSERT_EQ(buttons.size(), 3);
    // A second view() call returns the same widget rather than building another.
    EXPECT_EQ(palette.view(), view);
    // Buttons in item order, top to bottom, with the items' tool tips; the items read back as given.
    EXPECT_LT(buttons[0]->y(), buttons[1]->y());
    EXPECT_LT(buttons[1]->y(), buttons[2]->y());
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Zoom\n\nShortcut key: Z"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("Draw Shape\n\nShortcut key: P"));
    // The item list reads back equal to what was given, including the map without an icon.
    EXPECT_EQ(palette.toolbarItems(), threeTools());
    EXPECT_EQ(palette.toolbarItems()[1].toMap().value(QStringLiteral("shortcutKey")), QVariant(QStringLiteral("z")));
    EXPECT_TRUE(buttons[0]->isChecked());

    // What the buttons show: each icon, and the label where there is no icon.
    const double ratio = EditorExpectedPixelRatio();
    const auto centre = [&](QAbstractButton* button) {
        // Centre of a button in grab pixels, so the sample lands on the middle of the icon at
        // either pixel ratio.
        return QPoint(qRound(button->width() * ratio / 2), qRound(button->height() * ratio / 2));
    };
    EXPECT_TRUE(nearARGB(EditorGrabPixel(EditorGrab(buttons[0]), centre(buttons[0])), 0xffff0000));
    EXPECT_TRUE(nearARGB(EditorGrabPixel(EditorGrab(buttons[1]), centre(buttons[1])), 0xff0000ff));
    EXPECT_TRUE(buttons[2]->icon().isNull());
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("draw"));

    // The click selects zoom before the delegate is told, which the recorded selectedIdentifier
    // checks.
    EditorInput::click(buttons[1], QPointF(buttons[1]->width() / 2, buttons[1]->height() / 2));
    ASSERT_EQ(delegate.actions.size(), 1);
    EXPECT_EQ(delegate.actions[0].viewController, &palette);
    EXPECT_FALSE(delegate.actions[0].context.isValid());
    EXPECT_FALSE(delegate.actions[0].info.isValid());
    EXPECT_EQ(delegate.actions[0].selectedIdentifier, QStringLiteral("zoom"));
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("zoom"));
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());

    // A click on the selected item still reports it.
    EditorInput::click(buttons[1], QPointF(buttons[1]->width() / 2, buttons[1]->height() / 2));
    EXPECT_EQ(delegate.actions.size(), 2);
    // The delegate is declared after the palette and so is destroyed first; clearing it keeps the
    // palette from holding a pointer to it.
    palette.setDelegate(nullptr);
}

TEST(ZWGToolbarViewController_cocoa, SelectsByIdentifierWithoutTellingTheDelegate)
{
    ZWGToolbarViewController_cocoa palette;
    RecordingActionDelegate delegate;
    palette.setDelegate(&delegate);
    palette.setToolbarItems(threeTools());
    // loadView() builds the buttons without a window, so buttonViews() can be indexed below.
    palette.loadView();
    // Selecting by identifier moves the checked state but sends no action, which the empty actions
    // list confirms later.
    palette.selectItemWithIdentifier(QStringLiteral("drawShape"));
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("drawShape"));
    EXPECT_TRUE(palette.buttonViews()[2]->isChecked());
    EXPECT_FALSE(palette.buttonViews()[0]->isChecked());

    ZWLogCapture log;
    // An unknown identifier leaves the selection as it was and only logs.
    palette.selectItemWithIdentifier(QStringLiteral("shapeComponentSubdivide"));
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("drawShape"));
    EXPECT_TRUE(log.contains(QStringLiteral("no item 'shapeComponentSubdivide'")));
    EXPECT_TRUE(delegate.actions.isEmpty());

    // New items keep the selected identifier where they hold it, else select their first item; no
    // items, no selection.
    QVariantList reordered = threeTools();
    std::reverse(reordered.begin(), reordered.end());
    palette.setToolbarItems(reordered);
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("drawShape"));
    // Reversed, drawShape sits at index 0, so its button is the checked one.
    EXPECT_TRUE(palette.buttonViews()[0]->isChecked());
    // Zoom alone does not hold drawShape, so the first and only item becomes selected.
    palette.setToolbarItems({threeTools()[1]});
    EXPECT_EQ(palette.identifierOfSelectedItem(), QStringLiteral("zoom"));
    palette.setToolbarItems({});
    EXPECT_TRUE(palette.identifierOfSelectedItem().isNull());
    EXPECT_TRUE(palette.buttonViews().isEmpty());
    EXPECT_TRUE(delegate.actions.isEmpty());
    palette.setDelegate(nullptr);
}
