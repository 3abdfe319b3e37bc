#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppleWatchWidgetFragment.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragmentColorPanel.h"
#include "QBTFragmentInspector.h"
#include "QBTGateFragment.h"
#include "QBTExpandingTextClip.h"
#include "QBTInspectorViewController.h"
#include "QBTLoginWebService.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectInspectorsRegister.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceFragment.h"
#include "QBTSheetRow.h"
#include "QBTTrack.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuTiledPatch.h"
#include "ZWColorHelpers.h"
#include "ZWBatchPrompter.h"
#include "ZWColorWell.h"
#include "ZWGCommonUIController.h"
#include "ZWGListController.h"
#include "ZWHighlightingIconButton.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "ZWViewWithTag.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using S = QBTInspectorSection;

// The colour-source panel as the screen inspector sees it: the six choices and the custom well in a view
// 90 points high.
class FakeColorPanel : public QBTFragmentColorPanel {
public:
    static constexpr int kHeight = 90;
    FakeColorPanel() : m_view(new QWidget)
    {
        m_view->resize(260, kHeight);
        int x = 4;
        for (int tag : kChoiceTags) {
            auto* choice = new QPushButton(QString::number(tag), m_view);
            choice->setCheckable(true);
            choice->setGeometry(x, 4, 36, 20);
            ZWSetViewTag(choice, tag);
            x += 40;
        }
        auto* well = new ZWColorWell(m_view);
        well->setObjectName(kCustomColorWellOutlet);
        well->setGeometry(4, 40, 40, 20);
        auto* slotPopUp = new ZWPopUpButton(m_view);
        slotPopUp->setObjectName(QStringLiteral("colorDataSlotPopup"));
        slotPopUp->setGeometry(60, 40, 120, 22);
    }
    ~FakeColorPanel() override { delete m_view.data(); }
    QWidget* view() const override { return m_view; }

private:
    QPointer<QWidget> m_view;
};

// Counts its refreshes and records what reaches the tab-bar colour action.
class TestFragmentInspector : public QBTFragmentInspector {
public:
    void updateDisplay() override
    {
        ++refreshes;
        QBTFragmentInspector::updateDisplay();
    }
    void setTabBarColorAction(QObject* sender) override
    {
        colorSenders << sender;
        QBTFragmentInspector::setTabBarColorAction(sender);
    }
    int refreshes = 0;
    QList<QObject*> colorSenders;
};

bool shown(QWidget* section)
{
    return section && !section->isHidden();
}

class QBTFragmentInspectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        QBTFragmentColorPanel::setFactory([] { return std::make_unique<FakeColorPanel>(); });
        inspector = std::make_unique<TestFragmentInspector>();
        inspector->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(inspector->view(), QSize(260, 700));
    }
    void TearDown() override
    {
        window.reset();
        inspector.reset();
        QBTFragmentColorPanel::setFactory(nullptr);
    }

    template <typename T> std::shared_ptr<T> addScreen(const QString& name)
    {
        auto screen = std::make_shared<T>(name);
        project.graph->addNode(screen);
        return screen;
    }
    void inspect(ZWObject* screen)
    {
        inspector->inspectObject(screen);
        EditorSettle();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    int viewHeight() const { return inspector->view()->height(); }
    int top(QWidget* section) const { return section->geometry().top(); }

    EditorSmallProject project;
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<TestFragmentInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Sections by kind: which show, where they stack and how tall the view becomes.
TEST_F(QBTFragmentInspectorTest, SectionsFollowTheKindOfScreen)
{
    QBTFragmentInspector& in = *inspector;
    QWidget* colors = in.colorSectionView();
    ASSERT_TRUE(colors);
    const int menuHeight = in.menuPropsView->height();
    const int gateHeight = in.gatePropsView->height();
    const int pagesHeight = in.seqPropsView->height();
    const int stencilHeight = in.nestablePropsView->height();

    // A full screen: the menu section below the upper part.
    inspect(project.first.get());
    EXPECT_TRUE(shown(in.menuPropsView));
    EXPECT_FALSE(shown(colors));
    EXPECT_TRUE(shown(in.navBarSettingsView));
    EXPECT_TRUE(shown(in.displayAndOrientationView));
    EXPECT_EQ(top(in.menuPropsView), 470);
    EXPECT_EQ(viewHeight(), 470 + menuHeight);

    // Made a native tab bar: the colour section, then the menu section, under a 60-point upper part.
    project.first->setMenuFormat(QBTMenuFormatTabBar);
    in.updateDisplay();
    EXPECT_TRUE(shown(colors));
    EXPECT_FALSE(shown(in.navBarSettingsView));
    EXPECT_FALSE(shown(in.displayAndOrientationView));
    EXPECT_EQ(top(colors), 60);
    EXPECT_EQ(top(in.menuPropsView), 60 + FakeColorPanel::kHeight);
    EXPECT_EQ(viewHeight(), 60 + FakeColorPanel::kHeight + menuHeight);

    // And back.
    project.first->setMenuFormat(QBTMenuFormatScreen);
    in.updateDisplay();
    EXPECT_FALSE(shown(colors));
    EXPECT_EQ(top(in.menuPropsView), 470);
    EXPECT_EQ(viewHeight(), 470 + menuHeight);

    // A gate after the menu screen: the menu section goes, the gate's comes.
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    inspect(gate.get());
    EXPECT_FALSE(shown(in.menuPropsView));
    EXPECT_TRUE(shown(in.gatePropsView));
    EXPECT_EQ(top(in.gatePropsView), 470);
    EXPECT_EQ(viewHeight(), 470 + gateHeight);

    // A widget: the multi-page section, the containers hidden.
    auto watch = addScreen<QBTAppleWatchWidgetFragment>(QStringLiteral("Watch"));
    inspect(watch.get());
    EXPECT_FALSE(shown(in.gatePropsView));
    EXPECT_TRUE(shown(in.seqPropsView));
    EXPECT_FALSE(shown(in.navBarSettingsView));
    EXPECT_FALSE(shown(in.displayAndOrientationView));
    EXPECT_EQ(viewHeight(), 470 + pagesHeight);

    // A multi-page screen keeps its containers.
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    inspect(pages.get());
    EXPECT_TRUE(shown(in.seqPropsView));
    EXPECT_TRUE(shown(in.navBarSettingsView));
    EXPECT_EQ(top(in.seqPropsView), 470);

    // A stencil: its section over the upper part, 40 points below its top, drawn over it.
    auto stencil = addScreen<QBTNestableFragment>(QStringLiteral("Card"));
    inspect(stencil.get());
    EXPECT_FALSE(shown(in.seqPropsView));
    EXPECT_TRUE(shown(in.nestablePropsView));
    EXPECT_FALSE(shown(in.navBarSettingsView));
    EXPECT_EQ(top(in.nestablePropsView), 40);
    EXPECT_EQ(viewHeight(), 470 + stencilHeight);
    QWidget* hit = in.view()->childAt(QPoint(20, 46)); // where the status bar box lies below it
    EXPECT_TRUE(hit == in.nestablePropsView || in.nestablePropsView->isAncestorOf(hit));

    // The web-variant section never shows.
    EXPECT_FALSE(shown(in.plinthworkView));
}

// The colour section's six choices and its custom well reach the tab-bar colour action.
TEST_F(QBTFragmentInspectorTest, TheColourChoicesAreWiredToTheTabBarColourAction)
{
    project.first->setMenuFormat(QBTMenuFormatTabBar);
    inspect(project.first.get());
    QWidget* colors = inspector->colorSectionView();
    QList<QObject*> expected;
    for (int tag : QBTFragmentColorPanel::kChoiceTags) {
        QWidget* choice = ZWViewWithTag(colors, tag);
        EditorInput::click(choice, QPointF(choice->width() / 2.0, choice->height() / 2.0));
        expected << choice;
    }
    auto* well = colors->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet);
    emit well->colorChanged(Qt::red);
    expected << well;
    EXPECT_EQ(inspector->colorSenders, expected);
}

// Project-graph notifications refresh gates, stencils and widgets always, other screens only when named.
TEST_F(QBTFragmentInspectorTest, ProjectGraphNotificationsRefreshByKind)
{
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    auto stencil = addScreen<QBTNestableFragment>(QStringLiteral("Card"));
    auto watch = addScreen<QBTAppleWatchWidgetFragment>(QStringLiteral("Watch"));
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    struct Case {
        QBTFragment* screen;
        bool refreshesOnAnyChange;
    };
    const Case cases[] = {{project.first.get(), false}, {pages.get(), false}, {gate.get(), true},
                          {stencil.get(), true},         {watch.get(), true}};
    auto& center = ZWNotificationCenter::defaultCenter();
    for (const Case& c : cases) {
        inspect(c.screen);
        inspector->refreshes = 0;
        center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph),
                    {{QStringLiteral("modifiedNodes"), QVariantList{ZWVariant(project.second)}}});
        EXPECT_EQ(inspector->refreshes, c.refreshesOnAnyChange ? 1 : 0) << c.screen->name().toStdString();
        center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph),
                    {{QStringLiteral("modifiedNodes"), QVariantList{ZWVariant(c.screen->shared_from_this())}}});
        EXPECT_EQ(inspector->refreshes, c.refreshesOnAnyChange ? 2 : 1) << c.screen->name().toStdString();
    }
}

// Renaming through the name field: the typed name stands unless another block has it.
TEST_F(QBTFragmentInspectorTest, RenamingKeepsTheTypedNameUnlessAnotherBlockHasIt)
{
    struct Case {
        const char* current;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"First", "SECOND", "SECOND 2"}, // another block's name in another case
        {"First", "chooser", "chooser 2"},
        {"First", "Level 10", "Level 10"}, // no conflict: the number stays
        {"home", "Home", "Home"},          // the screen's own name does not count
    };
    for (const Case& c : cases) {
        project.first->setName(QString::fromLatin1(c.current));
        undo()->removeAllActions();
        inspect(project.first.get());
        Posted posted(kQBTDocumentAppPatchWasModifiedNotification);
        EditorUser::typeText(inspector->name, QString::fromLatin1(c.typed));
        EXPECT_EQ(project.first->name(), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(inspector->name->text(), QString::fromLatin1(c.stored)) << c.typed;
        ASSERT_EQ(posted.list.size(), 1) << c.typed;
        EXPECT_EQ(posted.list[0].userInfo().value(QStringLiteral("modifiedNodes")).toList().value(0),
                  ZWVariant(project.first)) << c.typed;
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Block Name"));

        // Undo restores the name and the field, and posts nothing.
        posted.list.clear();
        ASSERT_TRUE(undo()->undo());
        EXPECT_EQ(project.first->name(), QString::fromLatin1(c.current)) << c.typed;
        EXPECT_EQ(inspector->name->text(), QString::fromLatin1(c.current)) << c.typed;
        EXPECT_TRUE(posted.list.isEmpty()) << c.typed;
    }

    // An empty name or the same name changes nothing and registers nothing.
    project.first->setName(QStringLiteral("First"));
    undo()->removeAllActions();
    inspect(project.first.get());
    for (const QString& typed : {QString(), QStringLiteral("First")}) {
        EditorUser::typeText(inspector->name, typed);
        EditorSettle();
        EXPECT_EQ(project.first->name(), QStringLiteral("First"));
        EXPECT_FALSE(undo()->canUndo()) << typed.toStdString();
    }
}

// The navigation-bar check boxes of a multi-page screen: turning the bar off clears and disables its
// items and rebuilds the links; undo of the bar rebuilds them again, undo of an item does not.
TEST_F(QBTFragmentInspectorTest, TheNavigationBarBoxesFollowTheBarAndRebuildLinks)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->setHasNavBar(true);
    pages->setHasTitleInNavBar(true);
    pages->setAllowsBackNavigationInNavBar(true);
    pages->setUseCustomNavBarBackButton(true);
    pages->setHasNavBarButton(true);
    undo()->removeAllActions();
    inspect(pages.get());
    QBTFragmentInspector& in = *inspector;
    const QList<QCheckBox*> items{in.hasTitleInNavBarCheckbox, in.hasBackButtonInNavBarCheckbox,
                                  in.useCustomNavBarBackButtonCheckbox, in.hasActionButtonInNavBarCheckbox};
    for (QCheckBox* box : items) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(box->isChecked());
    }
    // Rebuilding the links drops every screen's cached preview: that shows whether it happened.
    const QImage picture(4, 4, QImage::Format_ARGB32);
    auto click = [](QCheckBox* box) { EditorInput::click(box, QPointF(8, box->height() / 2.0)); };

    project.second->setThumbnailImage(picture);
    host.calls.clear();
    click(in.hasNavBarCheckbox);
    EXPECT_FALSE(pages->hasNavBar());
    EXPECT_TRUE(pages->hasTitleInNavBar()); // kept, only not shown
    for (QCheckBox* box : items) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_TRUE(project.second->thumbnailImage().isNull());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("layout")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Block Properties"));

    project.second->setThumbnailImage(picture);
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(pages->hasNavBar());
    EXPECT_TRUE(in.hasTitleInNavBarCheckbox->isChecked());
    EXPECT_TRUE(project.second->thumbnailImage().isNull());

    // The back button off disables the custom back button; its undo leaves the links alone.
    click(in.hasBackButtonInNavBarCheckbox);
    EXPECT_FALSE(pages->allowsBackNavigationInNavBar());
    EXPECT_FALSE(in.useCustomNavBarBackButtonCheckbox->isEnabled());
    project.second->setThumbnailImage(picture);
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(pages->allowsBackNavigationInNavBar());
    EXPECT_TRUE(in.useCustomNavBarBackButtonCheckbox->isEnabled());
    EXPECT_FALSE(project.second->thumbnailImage().isNull());

    // The status bar box stores the inverse, and the screen is laid out and its patch posts.
    Posted layouts(kQBTDocumentPatchWasModifiedNotification);
    click(in.hasStatusBarCheckbox);
    EXPECT_TRUE(pages->disablesStatusBar());
    ASSERT_EQ(layouts.list.size(), 1);
    EXPECT_EQ(layouts.list[0].object().zwObject(), pages->tiledPatch().get());
    EXPECT_EQ(layouts.list[0].userInfo().value(QStringLiteral("sender")).value<ZWObjectRef>(), ZWObjectRef(inspector.get()));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(pages->disablesStatusBar());
}

// The bar's title linkage is stored trimmed, and none for white space only; the web variant's export flags
// (a section never shown) take the check-box path directly.
TEST_F(QBTFragmentInspectorTest, TitleLinkageAndWebVariantFlags)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->setHasNavBar(true);
    undo()->removeAllActions();
    inspect(pages.get());
    EditorUser::typeText(inspector->navBarTitleLinkage, QStringLiteral("  user.name \t"));
    EXPECT_EQ(pages->navBarTitleDataLinkagePath(), QStringLiteral("user.name"));
    EXPECT_EQ(inspector->navBarTitleLinkage->text(), QStringLiteral("user.name"));
    EditorSettle();
    EditorUser::typeText(inspector->navBarTitleLinkage, QStringLiteral("   "));
    EXPECT_TRUE(pages->navBarTitleDataLinkagePath().isNull());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pages->navBarTitleDataLinkagePath(), QStringLiteral("user.name"));

    struct Flag {
        QCheckBox* box;
        bool (QBTFragment::*value)() const;
    };
    for (const Flag& flag : {Flag{inspector->reactResponsiveIsFluidCheckbox, &QBTFragment::exportAsFluidContainer},
                             Flag{inspector->reactCustomSizeForceContentToWidthCheckbox,
                                  &QBTFragment::exportWithForcedContentWidth}}) {
        flag.box->setChecked(true);
        inspector->toggleScreenPropertiesAction(flag.box);
        EXPECT_TRUE((pages.get()->*flag.value)()) << flag.box->objectName().toStdString();
        EditorSettle();
        ASSERT_TRUE(undo()->undo());
        EXPECT_FALSE((pages.get()->*flag.value)()) << flag.box->objectName().toStdString();
        EXPECT_FALSE(flag.box->isChecked());
    }
}

// Kinds without a navigation bar show its five boxes disabled and off.
TEST_F(QBTFragmentInspectorTest, KindsWithoutANavigationBarShowItsBoxesOff)
{
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    auto stencil = addScreen<QBTNestableFragment>(QStringLiteral("Card"));
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    QBTFragmentInspector& in = *inspector;
    const QList<QCheckBox*> boxes{in.hasNavBarCheckbox, in.hasTitleInNavBarCheckbox, in.hasBackButtonInNavBarCheckbox,
                                  in.useCustomNavBarBackButtonCheckbox, in.hasActionButtonInNavBarCheckbox};
    pages->setHasNavBar(true);
    pages->setHasTitleInNavBar(true);
    for (QBTFragment* screen : {static_cast<QBTFragment*>(project.first.get()), static_cast<QBTFragment*>(gate.get()),
                                static_cast<QBTFragment*>(stencil.get())}) {
        inspect(pages.get()); // the boxes on first
        ASSERT_TRUE(in.hasNavBarCheckbox->isChecked());
        inspect(screen);
        for (QCheckBox* box : boxes) {
            EXPECT_FALSE(box->isEnabled()) << screen->name().toStdString();
            EXPECT_FALSE(box->isChecked()) << screen->name().toStdString();
        }
    }
}

// Orientations: the app gains what a screen gains and keeps it; both off is refused.
TEST_F(QBTFragmentInspectorTest, OrientationsGrowTheAppsAndNeverBothOff)
{
    QBTAppPatchRootNode* root = project.graph->rootNode();
    project.first->setSupportsPortraitLayouts(true);
    project.first->setSupportsLandscapeLayouts(false);
    root->setSupportsPortraitLayouts(true);
    root->setSupportsLandscapeLayouts(false);
    undo()->removeAllActions();
    inspect(project.first.get());
    ZWSegmentedControl* seg = inspector->orientationSeg;

    EditorUser::clickSegment(seg, 1); // landscape on
    EditorSettle();
    EXPECT_TRUE(project.first->supportsLandscapeLayouts());
    EXPECT_TRUE(root->supportsLandscapeLayouts());

    EditorUser::clickSegment(seg, 1); // and off again: the app keeps it
    EXPECT_FALSE(project.first->supportsLandscapeLayouts());
    EXPECT_TRUE(root->supportsLandscapeLayouts());
    EditorSettle();

    EditorUser::clickSegment(seg, 0); // portrait off would leave none
    EXPECT_TRUE(project.first->supportsPortraitLayouts());
    EXPECT_TRUE(seg->isSelectedForSegment(0));
    EXPECT_FALSE(seg->isSelectedForSegment(1));

    // One undo per click.
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(project.first->supportsLandscapeLayouts());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(project.first->supportsLandscapeLayouts());
    EXPECT_TRUE(project.first->supportsPortraitLayouts());
    EXPECT_FALSE(root->supportsLandscapeLayouts());
    EXPECT_FALSE(undo()->canUndo());
}

// Size fields: clamped to 1…10,000 points, Tab out of a width field stores nothing, one undo step each.
TEST_F(QBTFragmentInspectorTest, SizeFieldsStoreClampedSizesAndIgnoreTabFromAWidth)
{
    project.first->setMenuFormat(QBTMenuFormatDrawer);
    project.first->setContentSizeInPoints(QSizeF(250, 50));
    undo()->removeAllActions();
    inspect(project.first.get());
    ZWNumberScrubField* width = inspector->pointSizeWidth;
    Posted posted(kQBTFragmentContentPropertiesDidChangeNotification);

    struct Case {
        const char* typed;
        double stored;
    };
    for (const Case& c : {Case{"0", 1}, Case{"-3", 1}, Case{"20000", 10000}, Case{"300", 300}}) {
        EditorUser::typeText(width, QString::fromLatin1(c.typed));
        EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(c.stored, 50)) << c.typed;
        EXPECT_EQ(width->doubleValue(), c.stored) << c.typed;
        EditorSettle();
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(10000, 50));
    ASSERT_EQ(posted.list.size(), 4); // "0" and "-3" store 1 once; the undo posts too
    EXPECT_EQ(posted.list.last().userInfo().value(QStringLiteral("propertyName")), QStringLiteral("contentSizeInPoints"));

    // Tab moves on (a drawer's height field is disabled) and stores nothing; Return in the width field
    // then stores it.
    EditorUser::typeText(width, QStringLiteral("222"), Qt::Key_Tab);
    EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(10000, 50));
    EXPECT_FALSE(width->hasFocus());
    EditorUser::typeText(width, QStringLiteral("222"));
    EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(222, 50));

    // The web variant's canvas size, through the same action.
    posted.list.clear();
    inspector->reactCustomSizeHeight->setDoubleValue(-5);
    inspector->setFragmentSizeAction(inspector->reactCustomSizeHeight);
    EXPECT_EQ(project.first->customCanvasSize().height(), 1);
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(posted.list[0].userInfo().value(QStringLiteral("propertyName")), QStringLiteral("customCanvasSize"));
}

// The stencil section: a new height keeps the width and posts once; the fill-width box posts without a
// refresh; each is one undo step.
TEST_F(QBTFragmentInspectorTest, TheStencilSectionSetsSizeAndFillWidth)
{
    auto stencil = addScreen<QBTNestableFragment>(QStringLiteral("Card"));
    stencil->setContentSizeInPoints(QSizeF(200, 80));
    stencil->setFillScreenHorizontally(false);
    undo()->removeAllActions();
    inspect(stencil.get());
    Posted posted(kQBTFragmentContentPropertiesDidChangeNotification);

    EditorUser::typeText(inspector->nestablePointSizeHeight, QStringLiteral("120"));
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(200, 120));
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(posted.list[0].object().zwObject(), stencil.get());
    EXPECT_EQ(posted.list[0].userInfo().value(QStringLiteral("propertyName")), QStringLiteral("contentSizeInPoints"));
    EditorSettle();

    posted.list.clear();
    inspector->refreshes = 0;
    QCheckBox* fill = inspector->nestableFillHorizCheckbox;
    EditorInput::click(fill, QPointF(8, fill->height() / 2.0));
    EXPECT_TRUE(stencil->fillScreenHorizontally());
    ASSERT_EQ(posted.list.size(), 1);
    EXPECT_EQ(posted.list[0].userInfo().value(QStringLiteral("propertyName")), QStringLiteral("fillScreenHorizontally"));
    EXPECT_EQ(inspector->refreshes, 0);

    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(stencil->fillScreenHorizontally());
    EXPECT_FALSE(fill->isChecked());
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(200, 80));
    EXPECT_EQ(inspector->nestablePointSizeHeight->doubleValue(), 80);
}

// The stencil's own scroll-direction control changes the screen's layout direction and shows it.
TEST_F(QBTFragmentInspectorTest, TheStencilScrollDirectionControlChangesTheLayout)
{
    auto stencil = addScreen<QBTNestableFragment>(QStringLiteral("Card"));
    undo()->removeAllActions();
    inspect(stencil.get());
    ZWSegmentedControl* seg = inspector->nestableScrollDirectionSeg;
    // A point inside each segment, clear of its label.
    auto sample = [seg](int segment) {
        const QRectF rect = seg->segmentRect(segment);
        const QImage grab = EditorGrab(seg);
        const double ratio = grab.devicePixelRatio();
        return EditorGrabPixel(grab, QPoint(int((rect.left() + 3) * ratio), int(rect.center().y() * ratio)));
    };
    const uint32_t selectedLook = sample(0);
    const uint32_t plainLook = sample(1);
    ASSERT_NE(selectedLook, plainLook);

    EditorUser::clickSegment(seg, 1);
    EditorSettle();
    EXPECT_TRUE(stencil->layoutIsHorizontal());
    EXPECT_EQ(sample(1), selectedLook);
    EXPECT_EQ(sample(0), plainLook);

    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(stencil->layoutIsHorizontal());
    EXPECT_EQ(seg->selectedSegment(), 0);
}

// The host shows the screen inspector for one selected screen; two screens go to the preset inspector.
TEST_F(QBTFragmentInspectorTest, TheHostShowsItForOneScreenOnly)
{
    QBTProjectInspectorsRegister();
    auto hostPane = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostWindow(hostPane->view(), QSize(260, 500));
    hostPane->setDocument(project.document.get());
    auto select = [&](QList<ZWObject*> nodes) {
        QVariantList selected;
        for (ZWObject* node : nodes)
            selected << ZWVariant(node->shared_from_this());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                                   ZWObjectRef(project.document.get()),
                                                   {{QStringLiteral("selectedProjectNodes"), selected}});
        EditorSettle();
    };
    auto* screenInspector = dynamic_cast<QBTFragmentInspector*>(hostPane->inspector(S::Fragment));
    ASSERT_TRUE(screenInspector);

    select({project.first.get()});
    EXPECT_TRUE(hostPane->isSectionShown(S::Fragment));
    EXPECT_EQ(screenInspector->inspectedObject(), project.first.get());
    EXPECT_EQ(screenInspector->name->text(), QStringLiteral("First"));

    select({project.first.get(), project.second.get()});
    EXPECT_FALSE(hostPane->isSectionShown(S::Fragment));
    EXPECT_EQ(screenInspector->inspectedObject(), nullptr);
    EXPECT_TRUE(hostPane->isSectionShown(S::Preset));

    // The application's tab-bar colour section is the shared colour-source panel, its choices wired.
    ASSERT_NE(screenInspector->colorProps(), nullptr);
    EXPECT_NE(qobject_cast<QAbstractButton*>(ZWViewWithTag(screenInspector->colorProps()->view(), 499)), nullptr);
    EXPECT_NE(screenInspector->colorProps()->view()->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet),
              nullptr);

    QBTInspectorViewController::setInspectorFactory(S::Fragment, nullptr);
    QBTFragmentColorPanel::setFactory(nullptr);
}

// A format button stores its format with the size that format needs (a drawer 20 points wide, a custom
// bar 10 points high, from 0), lays the screen out, tells the host and shows the button highlighted; one
// undo step restores format and size.
TEST_F(QBTFragmentInspectorTest, FormatButtonsStoreTheFormatWithAUsableSize)
{
    struct Case {
        int tag;
        QBTMenuFormat format;
        QSizeF stored;
    };
    for (const Case& c : {Case{1001, QBTMenuFormatDrawer, QSizeF(20, 0)}, Case{1003, QBTMenuFormatCustomTab, QSizeF(0, 10)}}) {
        project.first->setMenuFormat(QBTMenuFormatScreen);
        project.first->setContentSizeInPoints(QSizeF(0, 0));
        undo()->removeAllActions();
        inspect(project.first.get());
        auto* button = qobject_cast<ZWHighlightingIconButton*>(ZWViewWithTag(inspector->view(), c.tag));
        ASSERT_TRUE(button);
        const QImage plain = EditorGrab(button);
        Posted laidOut(kQBTDocumentPatchWasModifiedNotification);
        host.calls.clear();
        const int refreshes = inspector->refreshes;

        EditorInput::click(button, QPointF(button->width() / 2.0, button->height() / 2.0));
        EditorSettle();
        EXPECT_EQ(project.first->menuFormat(), quint64(c.format)) << c.tag;
        EXPECT_EQ(project.first->contentSizeInPoints(), c.stored) << c.tag;
        EXPECT_FALSE(laidOut.list.isEmpty()) << c.tag;
        EXPECT_TRUE(host.calls.contains(QStringLiteral("layout"))) << c.tag;
        EXPECT_GT(inspector->refreshes, refreshes) << c.tag;
        EXPECT_TRUE(button->isContentHighlighted()) << c.tag;
        EXPECT_NE(EditorGrab(button), plain) << c.tag;
        for (int other : {1000, 1001, 1002, 1003}) {
            auto* shown = qobject_cast<ZWHighlightingIconButton*>(ZWViewWithTag(inspector->view(), other));
            EXPECT_EQ(shown->isContentHighlighted(), other == c.tag) << other;
        }

        ASSERT_TRUE(undo()->undo());
        EXPECT_FALSE(undo()->canUndo()) << c.tag;
        EXPECT_EQ(project.first->menuFormat(), quint64(QBTMenuFormatScreen)) << c.tag;
        EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(0, 0)) << c.tag;
        EditorSettle();
        EXPECT_FALSE(button->isContentHighlighted()) << c.tag;
        EXPECT_EQ(EditorGrab(button), plain) << c.tag;
    }
    // A stored size above 0 is kept.
    project.first->setContentSizeInPoints(QSizeF(180, 40));
    inspect(project.first.get());
    inspector->setMenuFormatAction(ZWViewWithTag(inspector->view(), 1001));
    EXPECT_EQ(project.first->contentSizeInPoints(), QSizeF(180, 40));
}

// What the menu section shows for each format: the description, which size field and the display style
// are enabled, the note, and the unselected-tab well only for a native tab bar.
TEST_F(QBTFragmentInspectorTest, TheMenuSectionFollowsTheFormat)
{
    struct Case {
        quint64 format;
        const char* description;
        bool width, height, style, unselected;
        const char* note;
    };
    const Case cases[] = {
        {0, "Default menu type: takes over the entire screen.", false, false, false, false,
         "Size only affects drawer and custom tab bar configurations."},
        {1, "A drawer is a pop-up menu that can be revealed by a swipe action or button tap.", true, false, true, false,
         "Drawer can be positioned either left or right."},
        {2, "A native tab bar switches between pages and looks like the device's built-in apps. This kind of menu can "
            "only take buttons.",
         false, false, false, true, "Size only affects drawer and custom tab bar configurations."},
        {3, "A custom tab bar can be placed at the top or bottom of the screen. It can contain any elements.", false, true,
         false, false, "Positioned at top or bottom of screen."},
        {7, "", false, false, false, false, "Size only affects drawer and custom tab bar configurations."},
    };
    auto* note = qobject_cast<QLabel*>(ZWViewWithTag(inspector->view(), 81));
    ASSERT_TRUE(note);
    for (const Case& c : cases) {
        project.first->setMenuFormat(c.format);
        inspect(project.first.get());
        inspector->updateDisplay();
        EXPECT_EQ(inspector->menuStyleInfo->text(), QString::fromUtf8(c.description)) << c.format;
        EXPECT_EQ(inspector->pointSizeWidth->isEnabled(), c.width) << c.format;
        EXPECT_EQ(inspector->pointSizeHeight->isEnabled(), c.height) << c.format;
        EXPECT_EQ(inspector->menuDisplayStyleSeg->isEnabled(), c.style) << c.format;
        EXPECT_EQ(inspector->menuUnselectedColor->isEnabled(), c.unselected) << c.format;
        EXPECT_EQ(note->text(), QString::fromUtf8(c.note)) << c.format;
        for (int tag = 1000; tag < 1004; ++tag)
            EXPECT_EQ(qobject_cast<ZWHighlightingIconButton*>(ZWViewWithTag(inspector->view(), tag))->isContentHighlighted(),
                      quint64(tag - 1000) == c.format)
                << c.format << " " << tag;
    }
}

// The drawer's display style (segment 0 the push style 2, segment 1 the overlay style 1) and the colour of
// unselected tabs: each one undo step.
TEST_F(QBTFragmentInspectorTest, DisplayStyleAndUnselectedTabColour)
{
    project.first->setMenuFormat(QBTMenuFormatDrawer);
    project.first->setMenuDisplayStyle(QBTMenuDisplayStyleDefault);
    undo()->removeAllActions();
    inspect(project.first.get());
    EXPECT_EQ(inspector->menuDisplayStyleSeg->selectedSegment(), 0);
    for (const auto& [segment, stored] : {std::pair{1, QBTMenuDisplayStyleOverlay}, std::pair{0, QBTMenuDisplayStylePush}}) {
        inspector->menuDisplayStyleSeg->setSelectedSegment(segment);
        inspector->setMenuDisplayStyleAction();
        EXPECT_EQ(project.first->menuDisplayStyle(), quint64(stored)) << segment;
        EXPECT_EQ(inspector->menuDisplayStyleSeg->selectedSegment(), stored == QBTMenuDisplayStyleOverlay ? 1 : 0);
        EditorSettle();
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(project.first->menuDisplayStyle(), quint64(QBTMenuDisplayStyleOverlay));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(project.first->menuDisplayStyle(), quint64(QBTMenuDisplayStyleDefault));

    project.first->setMenuFormat(QBTMenuFormatTabBar);
    const ZWColor before = project.first->tabBarUnselectedColor();
    inspect(project.first.get());
    inspector->menuUnselectedColor->setColor(QColor(200, 10, 20));
    inspector->setMenuUnselectedColorAction();
    EXPECT_EQ(ZWQColorFromColor(project.first->tabBarUnselectedColor()), QColor(200, 10, 20));
    EditorSettle();
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(project.first->tabBarUnselectedColor(), before);
}

// The tab-bar colour choices as a table: each click stores the type and both flags, the refresh turns the
// same choice on, every block's cached preview is dropped, the links rebuilt and the host told; the
// custom choice copies the well's colour; one undo restores the choice.
TEST_F(QBTFragmentInspectorTest, TabBarColourChoices)
{
    auto other = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    project.first->setMenuFormat(QBTMenuFormatTabBar);
    QWidget* colors = nullptr;
    auto* well = static_cast<ZWColorWell*>(nullptr);
    struct Case {
        int tag;
        quint64 type;
        bool custom, dataSlot;
    };
    for (const Case& c : {Case{401, 2, false, false}, Case{402, 1, false, false}, Case{403, 0, false, false},
                          Case{404, 3, false, false}, Case{499, 1, true, false}, Case{600, 1, false, true}}) {
        project.first->setTabBarColorType(1);
        project.first->setUseCustomTabBarColor(false);
        project.first->setUseDataSlotTabBarColor(!c.dataSlot && c.tag != 499); // a choice to turn off
        project.first->setCustomTabBarColor(ZWColor());
        undo()->removeAllActions();
        inspect(project.first.get());
        colors = inspector->colorSectionView();
        well = colors->findChild<ZWColorWell*>(QBTFragmentColorPanel::kCustomColorWellOutlet);
        well->setColor(QColor(10, 200, 30));
        for (QBTFragment* screen : {static_cast<QBTFragment*>(project.first.get()), static_cast<QBTFragment*>(other.get())})
            screen->setThumbnailImage(QImage(4, 4, QImage::Format_ARGB32));
        Posted links(kQBTDocumentAppPatchWasModifiedNotification);
        host.calls.clear();

        auto* choice = qobject_cast<QAbstractButton*>(ZWViewWithTag(colors, c.tag));
        EditorInput::click(choice, QPointF(choice->width() / 2.0, choice->height() / 2.0));
        EditorSettle();
        EXPECT_EQ(project.first->tabBarColorType(), c.type) << c.tag;
        EXPECT_EQ(project.first->useCustomTabBarColor(), c.custom) << c.tag;
        EXPECT_EQ(project.first->useDataSlotTabBarColor(), c.dataSlot) << c.tag;
        EXPECT_EQ(project.first->customTabBarColor().isValid(), c.custom) << c.tag;
        if (c.custom) {
            EXPECT_EQ(ZWQColorFromColor(project.first->customTabBarColor()), QColor(10, 200, 30));
        }
        EXPECT_TRUE(project.first->thumbnailImage().isNull()) << c.tag;
        EXPECT_TRUE(other->thumbnailImage().isNull()) << c.tag;
        EXPECT_FALSE(links.list.isEmpty()) << c.tag;
        EXPECT_TRUE(host.calls.contains(QStringLiteral("layout"))) << c.tag;
        for (int tag : QBTFragmentColorPanel::kChoiceTags) {
            auto* shown = qobject_cast<QAbstractButton*>(ZWViewWithTag(colors, tag));
            EXPECT_EQ(shown->isChecked(), tag == c.tag) << c.tag << " " << tag;
        }
        EXPECT_EQ(well->isEnabled(), c.custom) << c.tag;

        ASSERT_TRUE(undo()->undo());
        EXPECT_FALSE(undo()->canUndo()) << c.tag;
        EXPECT_EQ(project.first->tabBarColorType(), 1u) << c.tag;
        EXPECT_FALSE(project.first->useCustomTabBarColor()) << c.tag;
        EXPECT_FALSE(project.first->customTabBarColor().isValid()) << c.tag;
    }
}

// The data-slot menu of the tab-bar colour: the disabled item without slots, else one item per slot; an
// item stores its slot (one undo step).
TEST_F(QBTFragmentInspectorTest, TabBarColourDataSlotMenu)
{
    project.first->setMenuFormat(QBTMenuFormatTabBar);
    project.first->setUseDataSlotTabBarColor(true);
    inspect(project.first.get());
    auto* popUp = inspector->colorSectionView()->findChild<ZWPopUpButton*>(QStringLiteral("colorDataSlotPopup"));
    ASSERT_EQ(popUp->menuModel().count(), 1);
    EXPECT_EQ(popUp->menuModel().itemAt(0).title(), QStringLiteral("(No data slots in this project)"));
    EXPECT_FALSE(popUp->menuModel().itemAt(0).isEnabled());

    auto slot = std::make_shared<QBTDataSlotNode>();
    slot->setName(QStringLiteral("tint"));
    project.graph->addNode(slot);
    undo()->removeAllActions();
    inspector->updateDisplay();
    ASSERT_EQ(popUp->menuModel().count(), 1);
    const ZWMenuItem& item = popUp->menuModel().itemAt(0);
    EXPECT_EQ(item.title(), QStringLiteral("tint"));
    EXPECT_EQ(item.tag(), 81000);
    inspector->setTabBarColorSourceDataSlotAction(item);
    EXPECT_EQ(project.first->tabBarColorSourceDataSlot(), slot);
    EditorSettle();
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(project.first->tabBarColorSourceDataSlot());
}

// The multi-page section: the swipe box stores the inverted flag; the current-page menu offers
// "- No selection", a separator and the slots (or the disabled item), and choosing "- No selection"
// clears the slot. Each one undo step.
TEST_F(QBTFragmentInspectorTest, SwipeAndCurrentPageSlot)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    undo()->removeAllActions();
    inspect(pages.get());
    ZWPopUpButton* popUp = inspector->seqCurrentPageDataSlotPopup;
    ASSERT_EQ(popUp->menuModel().count(), 3);
    EXPECT_EQ(popUp->menuModel().itemAt(0).title(), QStringLiteral("- No selection"));
    EXPECT_TRUE(popUp->menuModel().itemAt(1).isSeparator());
    EXPECT_EQ(popUp->menuModel().itemAt(2).title(), QStringLiteral("(No data slots in this project)"));
    EXPECT_FALSE(popUp->menuModel().itemAt(2).isEnabled());
    EXPECT_EQ(popUp->selectedItem(), &popUp->menuModel().itemAt(0));

    QCheckBox* swipe = inspector->seqEnableSwipeGestureCheckbox;
    EXPECT_TRUE(swipe->isChecked());
    EditorInput::click(swipe, QPointF(8, swipe->height() / 2.0));
    EXPECT_TRUE(pages->pageSwipeGestureDisabled());
    EditorSettle();
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(pages->pageSwipeGestureDisabled());
    EXPECT_TRUE(swipe->isChecked());

    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("page"));
    project.graph->addNode(slot);
    pages->setCurrentPageDataSlot(slot);
    undo()->removeAllActions();
    inspector->updateDisplay();
    ASSERT_EQ(popUp->menuModel().count(), 3);
    EXPECT_EQ(popUp->menuModel().itemAt(2).title(), QStringLiteral("page"));
    EXPECT_EQ(popUp->menuModel().itemAt(2).tag(), 81000);
    EXPECT_EQ(popUp->selectedItem(), &popUp->menuModel().itemAt(2));
    inspector->selectSequenceCurrentPageDataSlotAction(popUp->menuModel().itemAt(0));
    EXPECT_FALSE(pages->currentPageDataSlot());
    EditorSettle();
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pages->currentPageDataSlot(), slot);
}

namespace {

// A web-service block as the gate section sees it: it can log in or not, may be kept off the map, and
// its plug-in may have a note for gates.
class FakeWebServiceBlock : public QBTProjectNode, public QBTLoginWebService, public QBTProjectNodeVisibility {
public:
    FakeWebServiceBlock(const QString& name, bool canLogin, QString note = QString(), bool hidden = false)
        : QBTProjectNode(name), canLogin(canLogin), hidden(hidden), note(std::move(note))
    {
    }
    QString displayName() const override { return QStringLiteral("Web Service"); }
    bool hasLoginCapability() const override { return canLogin; }
    QString activationTextForLoginGate() const override { return note; }
    bool hiddenFromUser() const override { return hidden; }

    bool canLogin;
    bool hidden;
    QString note;
};

// Installs a batch prompter for its lifetime, recording the alerts.
struct ScopedPrompter {
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    std::shared_ptr<ZWPrompter> previous = ZWPrompter::setCurrent(prompter);
    ~ScopedPrompter() { ZWPrompter::setCurrent(previous); }
    QStringList alerts() const
    {
        QStringList out;
        for (const ZWBatchPrompter::Record& record : prompter->records())
            out << record.alert.messageText + QStringLiteral(" | ") + record.alert.informativeText;
        return out;
    }
};

// A track of elements of the given lengths, added to the screen.
QBTTrackPtr addTrack(QBTSequenceFragment& screen, const QString& name, const QList<qint64>& lengths)
{
    auto track = QBTClipContainer::create<QBTTrack>(name, &QBTExpandingTextClip::staticClassInfo());
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        QBTClipBaseElementPtr element = i == 0 ? track->firstActualClip() : VivuLayer::create<QBTExpandingTextClip>(name);
        if (i > 0)
            track->addClip(element);
        element->setDurationInClipPoints(lengths[i]);
    }
    screen.addClipContainer(track);
    return track;
}

QList<qint64> lengthsOf(const QBTTrack& track)
{
    QList<qint64> out;
    for (const QBTClipBaseElementPtr& entry : track.clipsAndGaps())
        out << (entry ? entry->durationInClipPoints() : 0);
    return out;
}

} // namespace

// A web-server gate (type 2 shows as one): the segment, the description, the note and the web-service
// sub-panel right under the failure target, inset 30 and 6 points; the segments store types 1 and 0 and
// switch the sub-panel; one undo step each.
TEST_F(QBTFragmentInspectorTest, GateTypeShowsItsSubpanelUnderTheFailureTarget)
{
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    gate->setGateType(QBTGateTypeURL);
    undo()->removeAllActions();
    inspect(gate.get());
    QBTFragmentInspector& in = *inspector;
    EXPECT_EQ(in.gateTypeSeg->selectedSegment(), 1);
    EXPECT_EQ(in.gateInfo->text(), QStringLiteral("Login will be validated by a web server."));
    ASSERT_TRUE(in.gateWebServiceNote);
    EXPECT_EQ(in.gateWebServiceNote->text(),
              QStringLiteral("To add a web service plugin to your project, use the \"Add Block\" command.\nNote that the "
                             "elements in the screen must be named as the plugin expects. Check plugin's info for details."));
    auto expectUnderFailure = [&](QWidget* subpanel) {
        const QRect failure = in.gatePopup_onFailure->geometry();
        EXPECT_TRUE(subpanel->isVisible());
        EXPECT_EQ(subpanel->x(), 30);
        EXPECT_EQ(subpanel->width(), in.gatePropsView->width() - 36);
        EXPECT_EQ(subpanel->y(), failure.y() + failure.height() + 4);
    };
    expectUnderFailure(in.gateSubprops_webService);
    EXPECT_FALSE(in.gateSubprops_simpleLogin->isVisible());

    Posted laidOut(kQBTDocumentPatchWasModifiedNotification);
    auto clickSegment = [&](int segment) {
        EditorUser::clickSegment(in.gateTypeSeg, segment);
        EditorSettle();
    };
    clickSegment(1);
    EXPECT_EQ(gate->gateType(), quint64(QBTGateTypeWebService));
    EXPECT_FALSE(laidOut.list.isEmpty());
    clickSegment(0);
    EXPECT_EQ(gate->gateType(), quint64(QBTGateTypePassword));
    EXPECT_EQ(in.gateInfo->text(),
              QStringLiteral("User must enter password to proceed. The password is set below (no server is required)."));
    expectUnderFailure(in.gateSubprops_simpleLogin);
    EXPECT_FALSE(in.gateSubprops_webService->isVisible());

    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(gate->gateType(), quint64(QBTGateTypeWebService));
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(gate->gateType(), quint64(QBTGateTypeURL));
    EditorSettle();
    expectUnderFailure(in.gateSubprops_webService);
}

// The login service menu lists the blocks shown on the map that can log in; choosing the current one
// says nothing, another one with a note shows "<block> activated." with it, one without a note nothing;
// without eligible blocks the menu is "Not set", a separator and the disabled item.
TEST_F(QBTFragmentInspectorTest, LoginServiceMenuAndActivationNote)
{
    ScopedPrompter prompts;
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    gate->setGateType(QBTGateTypeWebService);
    project.graph->addNode(std::make_shared<FakeWebServiceBlock>(QStringLiteral("No login"), false));
    project.graph->addNode(std::make_shared<FakeWebServiceBlock>(QStringLiteral("Hidden"), true, QString(), true));
    inspect(gate.get());
    ZWPopUpButton* popUp = inspector->gateWebServicePopup;
    ASSERT_EQ(popUp->menuModel().count(), 3);
    EXPECT_EQ(popUp->menuModel().title(), QStringLiteral("<targets>"));
    EXPECT_EQ(popUp->menuModel().itemAt(0).title(), QStringLiteral("Not set"));
    EXPECT_FALSE(popUp->menuModel().itemAt(0).isEnabled());
    EXPECT_TRUE(popUp->menuModel().itemAt(1).isSeparator());
    EXPECT_EQ(popUp->menuModel().itemAt(2).title(), QStringLiteral("(No targets in this project)"));
    EXPECT_FALSE(popUp->menuModel().itemAt(2).isEnabled());
    EXPECT_EQ(popUp->currentIndex(), 0);

    auto quiet = std::make_shared<FakeWebServiceBlock>(QStringLiteral("Quiet"), true);
    auto talker = std::make_shared<FakeWebServiceBlock>(QString(), true, QStringLiteral("Name the fields user and pass."));
    project.graph->addNode(quiet);
    project.graph->addNode(talker);
    gate->setWebServiceInProject(quiet);
    undo()->removeAllActions();
    inspector->updateDisplay();
    ASSERT_EQ(popUp->menuModel().count(), 4);
    EXPECT_EQ(popUp->menuModel().itemAt(2).title(), QStringLiteral("Quiet"));
    EXPECT_EQ(popUp->menuModel().itemAt(2).tag(), 6500);
    EXPECT_EQ(popUp->menuModel().itemAt(3).title(), QStringLiteral("(untitled)"));
    EXPECT_EQ(popUp->menuModel().itemAt(3).tag(), 6501);
    EXPECT_EQ(popUp->currentIndex(), 2);

    Posted links(kQBTDocumentAppPatchWasModifiedNotification);
    inspector->selectWebServiceTargetAction(popUp->menuModel().itemAt(2));
    EXPECT_TRUE(prompts.alerts().isEmpty());
    EXPECT_FALSE(links.list.isEmpty());
    ASSERT_TRUE(EditorUser::choosePopUpItem(popUp, QStringLiteral("(untitled)")));
    EXPECT_EQ(gate->storedWebServiceInProject(), talker);
    EXPECT_EQ(prompts.alerts(), QStringList{QStringLiteral("Web Service activated. | Name the fields user and pass.")});
    EditorSettle();
    inspector->selectWebServiceTargetAction(popUp->menuModel().itemAt(2));
    EXPECT_EQ(gate->storedWebServiceInProject(), quiet);
    EXPECT_EQ(prompts.alerts().size(), 1);
    EditorSettle();

    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(gate->storedWebServiceInProject(), talker);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(gate->storedWebServiceInProject(), quiet);
    EXPECT_EQ(prompts.alerts().size(), 1); // undo says nothing
}

// The password, its element and the two targets: a typed password is stored without layout or
// notification; the targets rebuild the links; each is undone in one step.
TEST_F(QBTFragmentInspectorTest, GatePasswordElementAndTargets)
{
    auto gate = addScreen<QBTGateFragment>(QStringLiteral("Gate"));
    gate->makeDefaultClipContainers();
    gate->setSinglePassword(QStringLiteral("old"));
    undo()->removeAllActions();
    inspect(gate.get());
    EXPECT_EQ(inspector->gateSimpleLoginPass->text(), QStringLiteral("old"));

    {
        Posted laidOut(kQBTDocumentPatchWasModifiedNotification);
        Posted graph(kQBTDocumentAppPatchWasModifiedNotification);
        host.calls.clear();
        EditorUser::typeText(inspector->gateSimpleLoginPass, QStringLiteral("open sesame"));
        EXPECT_EQ(gate->singlePassword(), QStringLiteral("open sesame"));
        EXPECT_TRUE(laidOut.list.isEmpty());
        EXPECT_TRUE(graph.list.isEmpty());
        EXPECT_TRUE(host.calls.isEmpty());
    }
    EditorSettle();
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(gate->singlePassword(), QStringLiteral("old"));

    // The targets: the project's screens; the success target is stored and the links rebuilt.
    ZWPopUpButton* success = inspector->gatePopup_onSuccess;
    const int second = success->menuModel().indexOfRepresentedObject(ZWVariant(project.second));
    ASSERT_GE(second, 0);
    EXPECT_FALSE(success->selectedItem());
    Posted links(kQBTDocumentAppPatchWasModifiedNotification);
    ASSERT_TRUE(EditorUser::choosePopUpItem(success, success->menuModel().itemAt(second).title()));
    EXPECT_EQ(gate->targetInProject_onSuccess(), project.second);
    EXPECT_FALSE(links.list.isEmpty());
    EditorSettle();
    ASSERT_TRUE(inspector->gatePopup_onSuccess->selectedItem());
    EXPECT_EQ(ZWObjectFromVariant(inspector->gatePopup_onSuccess->selectedItem()->representedObject()), project.second);
    ZWPopUpButton* failure = inspector->gatePopup_onFailure;
    inspector->selectGateTargetOnFailureAction(failure->menuModel().itemAt(failure->menuModel().indexOfRepresentedObject(
        ZWVariant(project.first))));
    EXPECT_EQ(gate->targetInProject_onFailure(), project.first);
    EditorSettle();

    // The password element: the chosen item's element (the menu is the base's element menu of the gate).
    EXPECT_EQ(inspector->gateSimpleLoginElementPopup->menuModel().title(), QStringLiteral("<elements>"));
    const QBTClipBaseElementPtr field = project.text;
    gate->setPasswordProvidingClip(nullptr);
    ZWMenuItem fieldItem(QStringLiteral("password"));
    fieldItem.setRepresentedObject(ZWVariant(field));
    inspector->selectLoginPasswordElementAction(fieldItem);
    EXPECT_EQ(gate->passwordProvidingClip(), field);
    EditorSettle();

    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(gate->passwordProvidingClip());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(gate->targetInProject_onFailure());
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(gate->targetInProject_onSuccess());
}

// The page count typed into its field: whole pages, at least 1 and at most 30,000; the host hears of it.
TEST_F(QBTFragmentInspectorTest, PageCountIsWholePagesWithinBounds)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    inspect(pages.get());
    struct Case {
        const char* typed;
        qint64 stored;
    };
    for (const Case& c : {Case{"4", 4}, Case{"0", 1}, Case{"-2", 1}, Case{"0.5", 1}, Case{"3.9", 3}, Case{"40000", 30000}}) {
        host.calls.clear();
        EditorUser::typeText(inspector->seqDuration, QString::fromUtf8(c.typed));
        EditorSettle();
        EXPECT_EQ(pages->durationInClipPoints(), c.stored) << c.typed;
        EXPECT_EQ(inspector->seqDuration->doubleValue(), double(c.stored)) << c.typed;
        EXPECT_TRUE(host.calls.contains(QStringLiteral("positions"))) << c.typed;
    }
}

// Lowering the page count cuts every track at the new last page, so the screen's recount keeps it;
// raising it leaves the other tracks alone; one undo step brings the tracks back.
TEST_F(QBTFragmentInspectorTest, LoweringThePageCountShortensEveryTrack)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    QBTTrackPtr split = addTrack(*pages, QStringLiteral("split"), {1, 4});
    QBTTrackPtr whole = addTrack(*pages, QStringLiteral("whole"), {5});
    QBTTrackPtr steps = addTrack(*pages, QStringLiteral("steps"), {1, 1, 1, 1, 1});
    pages->_recalcTrackDuration();
    ASSERT_EQ(pages->durationInClipPoints(), 5);
    const QList<QBTClipBaseElementPtr> stepsBefore = steps->clipsAndGaps();
    undo()->removeAllActions();
    inspect(pages.get());

    EditorUser::typeText(inspector->seqDuration, QStringLiteral("3"));
    EditorSettle();
    EXPECT_EQ(lengthsOf(*split), (QList<qint64>{1, 2}));
    EXPECT_EQ(lengthsOf(*whole), (QList<qint64>{3}));
    EXPECT_EQ(lengthsOf(*steps), (QList<qint64>{1, 1, 1}));
    for (const QBTClipContainerPtr& track : pages->tracks())
        EXPECT_LE(track->durationInClipPoints(), 3) << track->name().toStdString();
    pages->_recalcTrackDuration();
    EXPECT_EQ(pages->durationInClipPoints(), 3);
    EXPECT_EQ(inspector->seqDuration->doubleValue(), 3.0);

    EditorUser::typeText(inspector->seqDuration, QStringLiteral("8"));
    EditorSettle();
    EXPECT_EQ(pages->durationInClipPoints(), 8);
    EXPECT_EQ(lengthsOf(*split), (QList<qint64>{1, 2}));
    EXPECT_EQ(lengthsOf(*whole), (QList<qint64>{3}));

    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pages->durationInClipPoints(), 3);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(lengthsOf(*split), (QList<qint64>{1, 4}));
    EXPECT_EQ(lengthsOf(*whole), (QList<qint64>{5}));
    EXPECT_EQ(steps->clipsAndGaps(), stepsBefore);
    for (const QBTClipBaseElementPtr& element : stepsBefore)
        EXPECT_EQ(element->clipContainer(), steps);
    EXPECT_EQ(pages->durationInClipPoints(), 5);
    EditorSettle();
    EXPECT_EQ(inspector->seqDuration->doubleValue(), 5.0);
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(lengthsOf(*steps), (QList<qint64>{1, 1, 1}));
}

// Pages from a data sheet: refused with an alert without a sheet; with one the first sheet drives the
// pages (the disabled count shows its rows) and the links are rebuilt; turning it off leaves one page
// and no sheet; undo brings the sheet back.
TEST_F(QBTFragmentInspectorTest, PagesFromADataSheet)
{
    ScopedPrompter prompts;
    // The localization sheet is a data sheet too: without it the project has none.
    for (const QBTDataSheetNodePtr& sheet : project.graph->dataSheets())
        project.graph->deleteNode(sheet);
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    addTrack(*pages, QStringLiteral("text"), {2});
    pages->_recalcTrackDuration();
    undo()->removeAllActions();
    inspect(pages.get());
    QCheckBox* box = inspector->seqAutoexpandCheckbox;
    ZWPopUpButton* sheets = inspector->seqAutoexpandSourcePopup;
    ASSERT_EQ(sheets->menuModel().count(), 1);
    EXPECT_EQ(sheets->menuModel().itemAt(0).title(), QStringLiteral("(No data sheets in this project)"));
    EXPECT_FALSE(sheets->isEnabled());

    EditorInput::click(box, QPointF(8, box->height() / 2.0));
    EditorSettle();
    EXPECT_EQ(prompts.alerts(), QStringList{QStringLiteral(
                                    "No data sheets in this project. | To use this feature, there needs to be a Data "
                                    "Sheet in your project. Use 'Add Block' to create one.")});
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(sheets->isEnabled());
    EXPECT_FALSE(pages->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_FALSE(undo()->canUndo());

    // Sheets added since the last refresh count.
    auto people = std::make_shared<QBTDataSheetNode>(QStringLiteral("People"));
    auto other = std::make_shared<QBTDataSheetNode>(QStringLiteral("Other"));
    for (int i = 0; i < 4; ++i)
        people->addSheetRow(std::make_shared<QBTSheetRow>());
    project.graph->addNode(people);
    project.graph->addNode(other);
    Posted links(kQBTDocumentAppPatchWasModifiedNotification);
    EditorInput::click(box, QPointF(8, box->height() / 2.0));
    EditorSettle();
    EXPECT_TRUE(pages->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_EQ(pages->sourceDataSheet(), people);
    EXPECT_FALSE(links.list.isEmpty());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(sheets->isEnabled());
    EXPECT_EQ(sheets->menuModel().itemAt(1).tag(), 14501);
    EXPECT_EQ(sheets->selectedItem()->title(), QStringLiteral("People"));
    EXPECT_FALSE(inspector->seqDuration->isEnabled());
    EXPECT_EQ(inspector->seqDuration->text(), QStringLiteral("4"));

    // Another sheet: stored, named in the content-properties notification, not refreshed.
    Posted content(kQBTFragmentContentPropertiesDidChangeNotification);
    inspector->selectSequenceSourceDataSheetAction(sheets->menuModel().itemAt(1));
    EXPECT_EQ(pages->sourceDataSheet(), other);
    ASSERT_EQ(content.list.size(), 1);
    EXPECT_EQ(content.list[0].userInfo().value(QStringLiteral("propertyName")).toString(),
              QStringLiteral("sourceDataSheetForAutoexpandingSequence"));
    EditorSettle();
    ZWMenuItem notASheet(QStringLiteral("slot"));
    notASheet.setRepresentedObject(ZWVariant(std::make_shared<QBTDataSlotNode>(QStringLiteral("x"))));
    inspector->selectSequenceSourceDataSheetAction(notASheet);
    EXPECT_EQ(pages->sourceDataSheet(), other);

    box->setChecked(false);
    inspector->toggleSequenceAutoexpandAction();
    EditorSettle();
    EXPECT_FALSE(pages->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_FALSE(pages->sourceDataSheet());
    EXPECT_EQ(pages->durationInClipPoints(), 1);
    EXPECT_TRUE(inspector->seqDuration->isEnabled());

    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(pages->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_EQ(pages->sourceDataSheet(), other);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(pages->sourceDataSheet(), people);
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(pages->makesAutoexpandingSequenceFromDataSheet());
    EXPECT_FALSE(pages->sourceDataSheet());
    EXPECT_EQ(pages->durationInClipPoints(), 2);
}

// The value-transformer script of the current page: the stored one, or the default naming the screen.
TEST_F(QBTFragmentInspectorTest, CurrentPageValueTransformerScript)
{
    auto pages = addScreen<QBTSequenceFragment>(QStringLiteral("Intro"));
    inspect(pages.get());
    EXPECT_EQ(inspector->editSequenceCurrentPageValueTransformerScriptAction(),
              QStringLiteral("// This function modifies the state value of screen 'Intro'.\n// There is a variable named "
                             "'input' that provides the state value.\n// The function must return an integer.\n//\nreturn "
                             "input;\n"));
    pages->setCurrentPageValueTransformerScript(QStringLiteral("return input + 1;"));
    EXPECT_EQ(inspector->editSequenceCurrentPageValueTransformerScriptAction(), QStringLiteral("return input + 1;"));
    EXPECT_EQ(pages->currentPageValueTransformerScript(), QStringLiteral("return input + 1;"));
}

// A format change that changes the inspector's height has the host wrap the screen's section again at
// the new height, where it stands.
TEST_F(QBTFragmentInspectorTest, TheHostWrapsTheSectionAgainWhenTheHeightChanges)
{
    QBTProjectInspectorsRegister();
    auto hostPane = std::make_unique<QBTInspectorViewController>();
    EditorTestWindow hostWindow(hostPane->view(), QSize(260, 500));
    hostPane->setDocument(project.document.get());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(project.document.get()),
                                               {{QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(project.first)}}});
    EditorSettle();
    auto* screenInspector = dynamic_cast<QBTFragmentInspector*>(hostPane->inspector(S::Fragment));
    ASSERT_TRUE(screenInspector);
    ZWGListController* list = hostPane->listController();
    const qsizetype index = list->indexOfItem(hostPane->sectionItem(S::Fragment));
    const int before = screenInspector->view()->height();
    EXPECT_EQ(hostPane->sectionItem(S::Fragment)->view()->height(), before + 10);

    QWidget* tabBar = ZWViewWithTag(screenInspector->view(), 1002);
    screenInspector->setMenuFormatAction(tabBar);
    EditorSettle();
    const int after = screenInspector->view()->height();
    ASSERT_NE(after, before);
    EXPECT_EQ(hostPane->sectionItem(S::Fragment)->view()->height(), after + 10);
    EXPECT_EQ(list->indexOfItem(hostPane->sectionItem(S::Fragment)), index);
    EXPECT_TRUE(hostPane->isSectionShown(S::Fragment));
    EXPECT_TRUE(screenInspector->menuPropsView->isVisible());
}
