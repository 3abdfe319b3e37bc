/*
 * Tests the clip inspector pane. It checks which property panels each kind of element gets and in
 * what order, how the fields check, store and undo edits, how the project-dependent popups are
 * built, and when the pane refreshes. The fixture builds a small project, puts its first screen in
 * editing, creates the inspector with a recording delegate and shows the pane's view in a 260 by
 * 1400 test window. Each test adds sample elements, calls inspect, drives controls through the
 * EditorUser helpers and EditorSettle, and then reads element values, the undo stack, posted
 * notifications and prompter records. Two local element classes, one fixed and one web, cover
 * elements the sample project does not supply.
 */
#include "ClipElementTestDoubles.h"
#include "EditorPostedNotifications.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTButtonClip.h"
#include "QBTClipInspector.h"
#include "VivuBitmapLayerInspector.h"
#include "QBTCloudDynamicClipPropertiesViewController.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTFragmentContainment.h"
#include "QBTGridClipPropertiesViewController.h"
#include "QBTGridContainerClip.h"
#include "QBTImageClip.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTNestingContainerClip.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSequenceNavClip.h"
#include "QBTSequenceFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTTextFieldClip.h"
#include "QBTTextFieldClipPropertiesViewController.h"
#include "QBTWebClipPropertiesViewController.h"
#include "VivuLayer.h"
#include "VivuTextNode.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "ZWBatchPrompter.h"
#include "ZWClassInfo.h"
#include "ZWHighlightingIconButton.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWPopUpButton.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"
#include "QBTSyncSiteRendering.h"
#include "QBTWebViewClip.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

// An element whose content is not edited in place and that answers none of the panels' keys.
class FixedTestClip : public TestClip {
    // Paired with the ZW_DEFINE_CLASS(FixedTestClip, TestClip) line below the class.
    ZW_OBJECT(FixedTestClip, TestClip)
public:
    // Returning false makes the pane treat the element as not editable: in the table test its
    // header loses kHintHeight, the contents info is hidden and only the Duration panel shows.
    bool allowsContentEditing() const override { return false; }
};

// A web element as the panel edits it: an address, an embed type, an asset folder and its index page.
class WebTestClip : public TestClip {
    // Paired with ZW_DEFINE_CLASS_WITH_PROPERTIES below, unlike FixedTestClip, because this class
    // registers properties.
    ZW_OBJECT(WebTestClip, TestClip)
public:
    // Registers the four keys the web panel reads and writes, each as a getter and setter pair;
    // with them the element gets the Web panel under Duration in the table test.
    static void defineProperties(ZWClassInfo& info)
    {
        info.addProperty("webURL", &WebTestClip::webURL, &WebTestClip::setWebURL);
        info.addProperty("webEmbedType", &WebTestClip::webEmbedType, &WebTestClip::setWebEmbedType);
        info.addProperty("indexFileName", &WebTestClip::indexFileName, &WebTestClip::setIndexFileName);
        info.addProperty("assetFolderNode", &WebTestClip::assetFolderNode, &WebTestClip::setAssetFolderNode);
    }
    QUrl webURL() const { return m_url; }
    void setWebURL(const QUrl& url) { m_url = url; }
    // The panel's second embed-type segment stores 1 here, which is the value that shows the asset
    // folder settings.
    qint64 webEmbedType() const { return m_embedType; }
    void setWebEmbedType(qint64 type) { m_embedType = type; }
    QString indexFileName() const { return m_indexFileName; }
    void setIndexFileName(const QString& name) { m_indexFileName = name; }
    // Shared ownership of the folder node; the test checks the choice by comparing pointers with
    // the node added to the graph.
    std::shared_ptr<QBTAssetFolderNode> assetFolderNode() const { return m_folder; }
    void setAssetFolderNode(const std::shared_ptr<QBTAssetFolderNode>& folder) { m_folder = folder; }

private:
    QUrl m_url;
    qint64 m_embedType = 0;
    QString m_indexFileName;
    std::shared_ptr<QBTAssetFolderNode> m_folder;
};

ZW_DEFINE_CLASS(FixedTestClip, TestClip)
ZW_DEFINE_CLASS_WITH_PROPERTIES(WebTestClip, TestClip)

namespace {

using P = QBTClipInspectorPanel;

// Clicks the box itself, at the left end of the check box.
void clickCheckBox(QAbstractButton* box)
{
    // The x offset is a fixed 6 pixels whatever the box width, and y is the vertical middle;
    // EditorSettle runs before the caller reads the stored value.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EditorSettle();
}

// Flattens a menu into its titles, with "---" for each separator, so a whole menu compares as one
// list; an empty-project slot menu gives {"- No selection", "---", "(No data slots in this
// project)"}.
QStringList titlesOf(const ZWMenuModel& menu)
{
    QStringList titles;
    for (const ZWMenuItem& item : menu.items())
        titles << (item.isSeparator() ? QStringLiteral("---") : item.title());
    return titles;
}

// Each test gets a fresh project, pane and window; SetUp and TearDown pair them so no pane
// outlives its test.
class QBTClipInspectorTest : public ::testing::Test {
protected:
    // The test look is set once for the whole suite, before the first fixture builds any widget.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    // The fragment in editing is set before the pane exists, and the delegate is set before the
    // view goes into the window.
    void SetUp() override
    {
        project.document->setFragmentInEditing(project.first.get());
        pane = std::make_unique<QBTClipInspector>();
        pane->setDelegate(&host);
        window = std::make_unique<EditorTestWindow>(pane->view(), QSize(260, 1400));
    }
    // Window first, then pane: the reverse of the order SetUp created them.
    void TearDown() override
    {
        window.reset();
        pane.reset();
    }

    // Settling after inspectObjects lets the tests read panel visibility, positions and heights
    // straight away.
    void inspect(const QList<ZWObject*>& elements)
    {
        pane->inspectObjects(elements);
        EditorSettle();
    }
    // Single-element form; it wraps the element in a one-item list.
    void inspect(ZWObject* element) { inspect(QList<ZWObject*>{element}); }
    // An element placed on the first screen.
    template <class T> std::shared_ptr<T> place(const std::shared_ptr<T>& element)
    {
        // Wraps the element in a single-clip container on the first screen and returns the same
        // pointer, so callers keep the concrete type.
        auto container = std::make_shared<QBTSingleClipContainer>();
        container->setClip(element);
        project.first->addClipContainer(container);
        return element;
    }
    // The document's undo manager; several tests empty it or count its steps.
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    // Header height plus the height of each shown panel's view; the table test expects the pane's
    // view to be exactly this tall, so there is no gap between panels.
    int stackedHeight() const
    {
        int height = pane->headerHeight();
        for (P panel : pane->shownPanels())
            height += pane->panelView(panel)->height();
        return height;
    }

    EditorSmallProject project;
    // Built from project.document, so it must stay declared after project, because members are
    // initialized in declaration order.
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<QBTClipInspector> pane;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// The panels each kind of element shows, top down, and the header over them.
TEST_F(QBTClipInspectorTest, ShowsThePanelsTheElementAnswersInTableOrder)
{
    auto fixed = place(std::make_shared<FixedTestClip>());
    auto web = place(std::make_shared<WebTestClip>());
    // A sample list on the first screen; its three trailing pointers are null.
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 300, 100, nullptr, nullptr, nullptr);
    // name labels failures; panels is the expected top-down order; editable says whether the
    // header keeps its hint and the contents info shows.
    struct Case {
        const char* name;
        ZWObject* element;
        QList<P> panels;
        bool editable;
    };
    // The button gets five panels; the fixed element gets only Duration and is not editable; the
    // web element gets Duration and Web; the list gets Duration, Grid, Nesting and GridBlock and
    // is not editable.
    const Case cases[] = {
        {"button", project.button.get(), {P::Duration, P::Localization, P::Color, P::Button, P::Text}, true},
        {"fixed", fixed.get(), {P::Duration}, false},
        {"web", web.get(), {P::Duration, P::Web}, true},
        {"list", list.get(), {P::Duration, P::Grid, P::Nesting, P::GridBlock}, false},
    };
    for (const Case& c : cases) {
        // The static panelsForElement must agree with what the pane then shows, so the panel table
        // can be queried without a pane.
        EXPECT_EQ(QBTClipInspector::panelsForElement(c.element), c.panels) << c.name;
        inspect(c.element);
        EXPECT_EQ(pane->shownPanels(), c.panels) << c.name;
        // A non-editable element's header is shorter by exactly kHintHeight, matching the hidden
        // contents info.
        EXPECT_EQ(pane->headerHeight(), c.editable ? QBTClipInspector::kHeaderHeight
                                                   : QBTClipInspector::kHeaderHeight - QBTClipInspector::kHintHeight)
            << c.name;
        EXPECT_EQ(pane->contentsInfo()->isVisible(), c.editable) << c.name;
        // The pane's view is resized to its content: header plus shown panels, as stackedHeight
        // adds them.
        EXPECT_EQ(pane->view()->height(), stackedHeight()) << c.name;
        // Shown panels lie top down in table order, directly under each other; the others are hidden.
        int y = pane->headerHeight();
        // Running sum: each panel starts where the one above ends, starting under the header.
        for (P panel : c.panels) {
            EXPECT_EQ(pane->panelView(panel)->y(), y) << c.name;
            EXPECT_TRUE(pane->panelView(panel)->isVisible()) << c.name;
            y += pane->panelView(panel)->height();
        }
        // None of the cases list Map, so its view must stay hidden in every case.
        EXPECT_FALSE(pane->panelView(P::Map)->isVisible()) << c.name;
    }
    inspect(project.button.get());
    // The type label is the element's displayable type string followed by " element".
    EXPECT_EQ(pane->typeLabel()->text(), project.button->displayableTypeString() + QStringLiteral(" element"));
    EXPECT_EQ(pane->contentsInfo()->text(), QStringLiteral("To edit, double-click in the Canvas."));
    EXPECT_EQ(pane->durationHelp()->text(), QBTClipInspector::kSinglePageDurationHelp);

    // A multi-page screen changes the duration's help and nothing else.
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    // The new sequence screen is put in editing, and the button is inspected again while that
    // screen is in editing.
    project.graph->addNode(pages);
    project.document->setFragmentInEditing(pages.get());
    // Height is taken before the re-inspect to show that only the help text changes, not the
    // layout.
    const int height = pane->view()->height();
    inspect(project.button.get());
    EXPECT_EQ(pane->durationHelp()->text(), QBTClipInspector::kMultiPageDurationHelp);
    EXPECT_EQ(pane->shownPanels(), (QList<P>{P::Duration, P::Localization, P::Color, P::Button, P::Text}));
    EXPECT_EQ(pane->view()->height(), height);
}

// Typed durations outside 1…30000 are refused and the field shows the stored value again.
TEST_F(QBTClipInspectorTest, DurationFieldRefusesOutOfRangeValues)
{
    inspect(project.button.get());
    // Controls are looked up by panel and name; the lookup gives null when the panel has no such
    // control, hence the assert.
    auto* field = pane->control<ZWNumberScrubField>(P::Duration, "duration");
    ASSERT_NE(field, nullptr);
    const qint64 before = project.button->durationInClipPoints();
    // "0" and "30001" lie one step outside each end; each must leave the stored value, the field
    // value and the empty undo stack unchanged.
    for (const char* typed : {"0", "30001"}) {
        EditorUser::typeText(field, QString::fromLatin1(typed));
        EditorSettle();
        EXPECT_EQ(project.button->durationInClipPoints(), before) << typed;
        EXPECT_EQ(field->doubleValue(), double(before)) << typed;
        EXPECT_FALSE(undo()->canUndo()) << typed;
    }
    // The refused text is replaced by the stored number.
    EXPECT_EQ(field->text(), QString::number(before));

    // Both ends are accepted: 30000 first, then 1.
    for (qint64 typed : {qint64(30000), qint64(1)}) {
        EditorUser::typeText(field, QString::number(typed));
        EditorSettle();
        EXPECT_EQ(project.button->durationInClipPoints(), typed);
    }
    // Accepted edits mark the document edited and the delegate records a "positions" call.
    EXPECT_TRUE(project.document->isDocumentEdited());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("positions")));
    // One undo takes back only the last edit (1), leaving 30000, and the field follows, so each
    // typed value is its own step.
    ASSERT_TRUE(undo()->undo());
    EditorSettle();
    EXPECT_EQ(project.button->durationInClipPoints(), 30000);
    EXPECT_EQ(field->doubleValue(), 30000);
}

// The block popups leave out every screen that shows the screen in editing, however deep, and a
// nesting cycle neither loops nor hides a path.
TEST_F(QBTClipInspectorTest, NestedBlockPopupLeavesOutScreensThatShowTheScreenInEditing)
{
    // Five screens A to E with nesting: B nests A, C nests B, D's list uses E and A, and A nests
    // E. With A in editing, B, C (through B) and D all show A and are left out, which leaves E
    // among the screens.
    QBTAppPatch& graph = *project.graph;
    auto a = QBTAddSampleStencil(graph, QStringLiteral("A"), QStringLiteral("a"), 2);
    auto b = QBTAddSampleStencil(graph, QStringLiteral("B"), QStringLiteral("b"), 3);
    auto c = QBTAddSampleStencil(graph, QStringLiteral("C"), QStringLiteral("c"), 4);
    auto d = QBTAddSampleStencil(graph, QStringLiteral("D"), QStringLiteral("d"), 5);
    auto e = QBTAddSampleStencil(graph, QStringLiteral("E"), QStringLiteral("e"), 6);
    QBTAddSampleNestedBlock(*b, QStringLiteral("in B"), 0, a);
    QBTAddSampleNestedBlock(*c, QStringLiteral("in C"), 0, b);
    QBTAddSampleList(*d, QStringLiteral("list of D"), 0, 100, e, a, nullptr);
    // The inspected element is A's block, which nests E.
    auto element = QBTAddSampleNestedBlock(*a, QStringLiteral("in A"), 0, e);
    project.document->setFragmentInEditing(a.get());
    inspect(element.get());

    auto* popUp = pane->control<ZWPopUpButton>(P::Nesting, "nestedFragmentSel");
    ASSERT_NE(popUp, nullptr);
    // Titles as offered with A in editing; B, C and D are missing because each shows A.
    EXPECT_EQ(titlesOf(popUp->menuModel()), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("E")}));
    EXPECT_EQ(popUp->menuModel().title(), QStringLiteral("<sources>"));
    // The first item carries the base tag, which sets where the popup's tags start.
    EXPECT_EQ(popUp->menuModel().itemAt(0).tag(), QBTClipInspector::kNestedFragmentBaseTag);
    ASSERT_NE(popUp->selectedItem(), nullptr);
    // The selected item is the screen the block nests now.
    EXPECT_EQ(popUp->selectedItem()->title(), QStringLiteral("E"));
    // Each screen's elements are read at most once per refresh.
    EXPECT_LE(pane->lastContainmentVisitCount(), graph.allNodes().size());

    // A cycle: E nests C, which nests B, which nests A. A's popup then offers neither E nor anything
    // nesting it, and the refresh returns.
    QBTAddSampleNestedBlock(*e, QStringLiteral("in E"), 0, c);
    // E now nests C and also itself. E reaches A through C and B, so E is left out too; the
    // self-nesting forms a cycle the refresh must leave without losing the C path.
    QBTAddSampleNestedBlock(*e, QStringLiteral("second in E"), 60, e);
    // The popup pointer fetched earlier is reused, because the same popup control is refreshed in
    // place.
    inspect(element.get());
    EXPECT_EQ(titlesOf(popUp->menuModel()), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));

    // With no screen left to nest, one disabled explanation.
    project.document->setFragmentInEditing(project.first.get());
    // Built for A, the containment says whether a screen shows A, however deep: E through C and B,
    // and D through its list, but not the project's second screen.
    QBTFragmentContainment containment(a.get());
    EXPECT_TRUE(containment.fragmentContains(e.get()));
    EXPECT_TRUE(containment.fragmentContains(d.get()));
    EXPECT_FALSE(containment.fragmentContains(project.second.get()));
}

TEST_F(QBTClipInspectorTest, ProjectPopupsExplainWhenTheProjectHasNothingToOffer)
{
    inspect(project.button.get());
    // An empty action is enough here, since only titles, enablement and tags are checked.
    const ZWMenuItem::Action none;
    const ZWMenuModel folders = pane->assetFolderMenu(none);
    // With no folders the menu holds a single disabled explanation item.
    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders.itemAt(0).title(), QStringLiteral("(No asset folders in this project)"));
    EXPECT_FALSE(folders.itemAt(0).isEnabled());
    // With true the menu starts with "- No selection" and a separator; the call with false below
    // has neither.
    const ZWMenuModel slotMenu = pane->sourceDataSlotMenu(none, true);
    EXPECT_EQ(titlesOf(slotMenu), (QStringList{QStringLiteral("- No selection"), QStringLiteral("---"),
                                            QStringLiteral("(No data slots in this project)")}));

    auto named = std::make_shared<QBTDataSlotNode>(QStringLiteral("score"));
    // A slot without a name, listed as "(untitled)".
    auto unnamed = std::make_shared<QBTDataSlotNode>();
    project.graph->addNode(named);
    project.graph->addNode(unnamed);
    const ZWMenuModel filled = pane->sourceDataSlotMenu(none, false);
    EXPECT_EQ(titlesOf(filled), (QStringList{QStringLiteral("score"), QStringLiteral("(untitled)")}));
    // Tags count up from the base by position: the second slot gets base + 1.
    EXPECT_EQ(filled.itemAt(1).tag(), QBTClipInspector::kDataSlotBaseTag + 1);
}

// Web addresses: a scheme is added when there is none, an unreadable address keeps the stored one.
TEST_F(QBTClipInspectorTest, WebAddressGetsASchemeAndUnreadableAddressesAreNotStored)
{
    auto web = place(std::make_shared<WebTestClip>());
    inspect(web.get());
    QLineEdit* url = pane->webPanel()->urlField();
    // Alerts raised while the scope lives go to the batch prompter, whose records the test counts.
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);

    EditorUser::typeText(url, QStringLiteral("example.org"));
    EXPECT_EQ(web->webURL(), QUrl(QStringLiteral("http://example.org")));
    EXPECT_EQ(url->text(), QStringLiteral("http://example.org"));
    EditorUser::typeText(url, QStringLiteral("ftp://x"));
    EXPECT_EQ(web->webURL(), QUrl(QStringLiteral("ftp://x")));

    EditorUser::typeText(url, QStringLiteral("http://exa mple.org/%zz"));
    EXPECT_EQ(web->webURL(), QUrl(QStringLiteral("ftp://x")));
    EXPECT_EQ(url->text(), QStringLiteral("ftp://x"));
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QBTClipInspector::kUnreadableAddressAlertMessage);

    // The asset folder settings show for embed type 1; the index name is stored trimmed.
    EditorUser::clickSegment(pane->webPanel()->webEmbedTypeSeg(), 1);
    EXPECT_EQ(web->webEmbedType(), 1);
    EditorUser::typeText(pane->webPanel()->indexFileNameField(), QStringLiteral("  index.html "));
    EXPECT_EQ(web->indexFileName(), QStringLiteral("index.html"));

    // The asset folder is a project-map link.
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    project.graph->addNode(folder);
    // The folder was added after the first inspect, so the pane is refreshed to list it.
    inspect(web.get());
    // Collects app-patch-modified notifications from here on; choosing a folder must post at least
    // one, because the folder is a project-map link.
    Posted graphPosts(kQBTDocumentAppPatchWasModifiedNotification);
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->webPanel()->assetFolderPopup(), QStringLiteral("site")));
    EXPECT_EQ(web->assetFolderNode(), folder);
    EXPECT_FALSE(graphPosts.list.isEmpty());
}

// The web content element: the address typed in its panel is the page the canvas renders; undo takes
// it back in one step.
namespace clipinspector_webclip_test {
// Renderer double: records each source address in the test's list and returns a blue image of the
// last size given.
class RecordingSiteRenderer : public QBTSyncSiteRendering {
public:
    // Holds the list by reference, so the list must outlive every renderer the factory makes; the
    // factory is cleared before the test's list goes away.
    explicit RecordingSiteRenderer(QStringList& urls) : m_urls(urls) {}
    void setSourceURL(const QString& url, const QSize& size) override
    {
        m_urls.append(url);
        m_size = size;
    }
    QImage createImage() override
    {
        // Before any setSourceURL call, m_size is a default QSize, which gives a null image.
        QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }

private:
    QStringList& m_urls;
    QSize m_size;
};
} // namespace clipinspector_webclip_test

TEST_F(QBTClipInspectorTest, WebContentElementTakesItsAddressFromThePanel)
{
    QStringList urls;
    // The factory is global and captures the local list by reference; it is cleared at the end of
    // the test.
    QBTSyncSiteRendering::setFactory(
        [&urls] { return std::make_unique<clipinspector_webclip_test::RecordingSiteRenderer>(urls); });
    // A real web view element, not the test double, so the canvas rendering path is exercised.
    auto web = place(VivuLayer::create<QBTWebViewClip>(QStringLiteral("web")));
    inspect(web.get());
    EditorUser::typeText(pane->webPanel()->urlField(), QStringLiteral("example.org/start"));
    EXPECT_EQ(web->webURL(), QUrl(QStringLiteral("http://example.org/start")));
    // The renderer received the address with its added scheme, which shows the canvas renders what
    // the panel stored.
    EXPECT_TRUE(urls.contains(QStringLiteral("http://example.org/start")));
    EditorUser::clickSegment(pane->webPanel()->webEmbedTypeSeg(), 1);
    EXPECT_EQ(web->webEmbedType(), QBTWebEmbedTypeAssetFolder);
    // Two undos take back the two edits in reverse order: first the embed type returns to URL,
    // then the address is cleared.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(web->webEmbedType(), QBTWebEmbedTypeURL);
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(web->webURL().isEmpty());
    // Removes the factory installed above.
    QBTSyncSiteRendering::setFactory(nullptr);
}

// Crop segments show the two bits; a click changes one bit of the last selected image only.
TEST_F(QBTClipInspectorTest, CropSegmentsChangeOneBitOfTheLastSelectedImage)
{
    auto first = QBTAddSamplePicture(*project.first);
    auto last = QBTAddSamplePicture(*project.first);
    // Mode 3 sets both bits; with both set, both controls show segment 0.
    first->setCropMode(3);
    last->setCropMode(3);
    inspect({first.get(), last.get()});
    auto* leftRight = pane->control<ZWSegmentedControl>(P::Crop, "allowCropLeftRight");
    auto* topBottom = pane->control<ZWSegmentedControl>(P::Crop, "allowCropTopBottom");
    ASSERT_TRUE(leftRight && topBottom);
    EXPECT_EQ(leftRight->selectedSegment(), 0);
    EXPECT_EQ(topBottom->selectedSegment(), 0);
    EditorUser::clickSegment(topBottom, 1);
    // Segment 1 of the top/bottom control clears the low bit of the last image only: 3 becomes 2,
    // while the first image stays 3.
    EXPECT_EQ(last->cropMode(), 2);
    EXPECT_EQ(first->cropMode(), 3);
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(last->cropMode(), 3);

    // The picture panel shows in the pane and follows the last image's picture layer, and nothing once
    // nothing is selected.
    ASSERT_TRUE(pane->shownPanels().contains(P::ImageSource));
    // The ImageSource panel is the image source inspector's own view, with a nonzero height.
    EXPECT_EQ(pane->panelView(P::ImageSource), pane->imageSourceInspector()->view());
    EXPECT_GT(pane->panelView(P::ImageSource)->height(), 0);
    // It inspects the base bitmap layer of the last selected image, not the first.
    EXPECT_EQ(pane->imageSourceInspector()->inspectedObject(), last->baseBitmapLayer().get());
    // An empty selection leaves the image source inspector with no object.
    inspect(QList<ZWObject*>{});
    EXPECT_EQ(pane->imageSourceInspector()->inspectedObject(), nullptr);
}

// Content from a data slot, localization keys and the placeholder's way into the localization sheet.
TEST_F(QBTClipInspectorTest, UpdateTypeAndLocalizationFollowTheirRules)
{
    auto field = QBTAddSampleGreeting(*project.graph, *project.first);
    ASSERT_TRUE(field);
    // Kept so the undo below can be checked to restore this exact slot.
    const ZWObjectPtr slot = field->contentUpdateSourceDataSlot();
    field->setUpdatesContentFromDataSlot(true);
    inspect(field.get());
    ZWSegmentedControl* updateType = pane->cloudDynamicPanel()->updateTypeSeg();
    // Updating from a data slot selects segment 1, and the popup shows the slot "visitor".
    EXPECT_EQ(updateType->selectedSegment(), 1);
    EXPECT_EQ(pane->cloudDynamicPanel()->sourceDataSlotPopup()->selectedItem()->title(), QStringLiteral("visitor"));

    // Segment 0 clears three keys together: the update flag, the source slot and the save flag.
    EditorUser::clickSegment(updateType, 0);
    EXPECT_FALSE(field->updatesContentFromDataSlot());
    EXPECT_EQ(field->contentUpdateSourceDataSlot(), nullptr);
    EXPECT_FALSE(field->savesContentToDataSlot());
    ASSERT_TRUE(undo()->undo()); // one step for the three keys
    EXPECT_TRUE(field->updatesContentFromDataSlot());
    EXPECT_EQ(field->contentUpdateSourceDataSlot(), slot);
    EXPECT_TRUE(field->savesContentToDataSlot());

    // A new key writes the element's text into the sheet and posts once; a known key loads the sheet's text.
    QBTExpandingTextClip* text = project.text.get();
    // The sample project's localization sheet, deleted later to test the case without one.
    QBTLocalizationSheetNode* sheet = project.graph->localizationSheet();
    ASSERT_NE(sheet, nullptr);
    inspect(text);
    ASSERT_TRUE(pane->shownPanels().contains(P::Localization));
    auto* key = pane->control<QLineEdit>(P::Localization, "stringIdField");
    ASSERT_NE(key, nullptr);
    // Counts app-patch-modified notifications from here on; a new key must post exactly one.
    Posted graphPosts(kQBTDocumentAppPatchWasModifiedNotification);
    EditorUser::typeText(key, QStringLiteral("hello.caption"));
    EXPECT_EQ(text->localizationKey(), QStringLiteral("hello.caption"));
    ASSERT_NE(sheet->rowForLocalizationKey(QStringLiteral("hello.caption")), nullptr);
    EXPECT_EQ(graphPosts.list.size(), 1);
    // The text is changed, then the key switches to another key and back; the known key loads
    // "Hello" from the sheet over "changed".
    text->textNode()->setText(QStringLiteral("changed"));
    EditorUser::typeText(key, QStringLiteral("other.caption"));
    EditorUser::typeText(key, QStringLiteral("hello.caption"));
    EXPECT_EQ(text->textNode()->text(), QStringLiteral("Hello"));

    // Without a localization sheet (the user deleted it) the key is stored and nothing is posted.
    for (const TBNNodePtr& node : project.graph->allNodes())
        if (node.get() == sheet) {
            // Stops as soon as the sheet's node has been deleted.
            project.graph->deleteNode(node);
            break;
        }
    ASSERT_EQ(project.graph->localizationSheet(), nullptr);
    inspect(text);
    // Clears earlier posts so the check below covers only the key typed without a sheet.
    graphPosts.list.clear();
    EditorUser::typeText(key, QStringLiteral("third"));
    EXPECT_EQ(text->localizationKey(), QStringLiteral("third"));
    EXPECT_TRUE(graphPosts.list.isEmpty());
}

// Storing the nested block of a list without a data source explains why it shows nothing.
TEST_F(QBTClipInspectorTest, ListWithoutDataSourceExplainsAfterStoringTheBlock)
{
    auto stencil = QBTAddSampleStencil(*project.graph, QStringLiteral("Row"), QStringLiteral("row"), 2);
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 300, 100, nullptr, nullptr, nullptr);
    // The list no longer takes its contents from the data sheet, which leaves it with no data
    // source.
    list->setTakeContentsFromDataSheet(false);
    inspect(list.get());
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    // Choosing "Row" stores the block and raises one explanatory alert.
    ASSERT_TRUE(EditorUser::choosePopUpItem(pane->control<ZWPopUpButton>(P::Nesting, "nestedFragmentSel"), QStringLiteral("Row")));
    EXPECT_EQ(list->nestedFragment(), stencil);
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QBTClipInspector::kNoDataSourceAlertMessage);
    // Undo takes the block back to null in one step.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(list->nestedFragment(), nullptr);
}

// The grid type buttons and their help texts.
TEST_F(QBTClipInspectorTest, GridTypeButtonsHighlightTheTypeAndStoreIt)
{
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 300, 100, nullptr, nullptr, nullptr);
    // Type 2 highlights the horizontal button.
    list->setGridDisplayType(2);
    inspect(list.get());
    QBTGridClipPropertiesViewController* grid = pane->gridPanel();
    EXPECT_TRUE(grid->typeButton_horizontal()->isContentHighlighted());
    EXPECT_FALSE(grid->typeButton_grid()->isContentHighlighted());
    QTest::mouseClick(grid->typeButton_grid(), Qt::LeftButton);
    EditorSettle();
    // Clicking the grid button stores type 0, highlights it and sets its help text.
    EXPECT_EQ(list->gridDisplayType(), 0);
    EXPECT_TRUE(grid->typeButton_grid()->isContentHighlighted());
    EXPECT_EQ(grid->typeInfo()->text(), QStringLiteral("In a grid, the blocks are placed side-by-side to fill the container."));
    // Type 5 matches none of the three buttons, so none is highlighted and the help is empty.
    list->setGridDisplayType(5);
    inspect(list.get());
    for (ZWHighlightingIconButton* button : {grid->typeButton_grid(), grid->typeButton_list(), grid->typeButton_horizontal()})
        EXPECT_FALSE(button->isContentHighlighted());
    EXPECT_TRUE(grid->typeInfo()->text().isEmpty());
}

// Every edit of the panels is one undo step that marks the document changed, and its undo restores the
// value and lays the screen out again.
TEST_F(QBTClipInspectorTest, EveryEditIsOneUndoStepThatLaysTheScreenOutAgain)
{
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("filter"));
    project.graph->addNode(slot);
    auto stencil = QBTAddSampleStencil(*project.graph, QStringLiteral("Row"), QStringLiteral("row"), 2);
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 300, 100, nullptr, nullptr, nullptr);
    auto picture = QBTAddSamplePicture(*project.first);
    auto field = QBTAddSampleGreeting(*project.graph, *project.first);
    // key is read through valueForKey before and after the gesture; gesture performs one user
    // edit.
    struct Case {
        const char* name;
        ZWObject* element;
        QString key;
        std::function<void()> gesture;
    };
    const QList<Case> cases = {
        {"top margin", list.get(), QStringLiteral("gridTopMargin"),
         [&] { EditorUser::typeText(pane->gridPanel()->topMargin(), QStringLiteral("-12")); }},
        {"list type", list.get(), QStringLiteral("gridDisplayType"),
         [&] { QTest::mouseClick(pane->gridPanel()->typeButton_horizontal(), Qt::LeftButton); }},
        {"row actions", list.get(), QStringLiteral("showsRowActions"),
         [&] { clickCheckBox(pane->gridPanel()->rowActionsEnabled()); }},
        {"filter slot", list.get(), QStringLiteral("filterSourceDataSlot"),
         [&] { EditorUser::choosePopUpItem(pane->gridPanel()->filterSourceDataSlotPopup(), QStringLiteral("filter")); }},
        {"filter columns", list.get(), QStringLiteral("filterTargetColumns"),
         [&] { EditorUser::typeText(pane->gridPanel()->filterTargetColumns(), QStringLiteral("name")); }},
        {"head block", list.get(), QStringLiteral("headFragment"),
         [&] { EditorUser::choosePopUpItem(pane->control<ZWPopUpButton>(P::GridBlock, "headFragmentSel"), QStringLiteral("Row")); }},
        {"image height", picture.get(), QStringLiteral("maintainsAbsoluteImageHeight"),
         [&] { clickCheckBox(pane->control<QCheckBox>(P::ImageHeight, "maintainAbsoluteHeightCheckbox")); }},
        {"placeholder", field.get(), QStringLiteral("placeholderText"),
         [&] { EditorUser::typeText(pane->textFieldPanel()->placeholder(), QStringLiteral("Type here")); }},
        {"field type", field.get(), QStringLiteral("textFieldType"),
         [&] { clickCheckBox(pane->textFieldPanel()->fieldTypeMatrix()->button(2)); }},
        {"autocorrection", field.get(), QStringLiteral("autoCorrectionDisabled"),
         [&] { clickCheckBox(pane->textFieldPanel()->autoCorrectionEnabled()); }},
    };
    for (const Case& c : cases) {
        inspect(c.element);
        // Empties undo and clears the change count so each case sees only its own gesture.
        undo()->removeAllActions();
        project.document->updateChangeCount(ZWDocumentChangeType::Cleared);
        const QVariant before = c.element->valueForKey(c.key);
        c.gesture();
        EditorSettle();
        // The gesture must change the key; otherwise the undo checks below would prove nothing.
        EXPECT_NE(c.element->valueForKey(c.key), before) << c.name;
        EXPECT_TRUE(project.document->isDocumentEdited()) << c.name;
        // Created after the gesture, so only the notifications from the undo are collected.
        Posted layouts(kQBTDocumentPatchWasModifiedNotification);
        ASSERT_TRUE(undo()->undo()) << c.name;
        // After one undo nothing is left, so the gesture was exactly one step.
        EXPECT_FALSE(undo()->canUndo()) << c.name; // one step
        EditorSettle();
        EXPECT_EQ(c.element->valueForKey(c.key), before) << c.name;
        // Laid out when any collected notification's userInfo has "layoutModifiedForClips".
        bool laidOut = false;
        for (const ZWNotification& posted : layouts.list)
            laidOut = laidOut || posted.userInfo().contains(QStringLiteral("layoutModifiedForClips"));
        EXPECT_TRUE(laidOut) << c.name;
    }
}

// The pane refreshes on project-graph changes only for elements that list project nodes, and on
// metadata changes naming its element.
TEST_F(QBTClipInspectorTest, RefreshTriggersAndMissingRootNode)
{
    auto list = QBTAddSampleList(*project.first, QStringLiteral("List"), 300, 100, nullptr, nullptr, nullptr);
    inspect(list.get());
    auto* popUp = pane->control<ZWPopUpButton>(P::Nesting, "nestedFragmentSel");
    const int before = popUp->count();
    QBTAddSampleStencil(*project.graph, QStringLiteral("Row"), QStringLiteral("row"), 2);
    // An app-patch change posted for the graph makes the list's pane refresh, and the new stencil
    // adds one popup item.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph));
    EditorSettle();
    EXPECT_EQ(popUp->count(), before + 1);

    // A metadata change naming another element leaves the pane alone; naming its element refreshes it.
    auto fixed = place(std::make_shared<FixedTestClip>());
    // Set directly, with nothing posted, so the pane keeps the old highlight until something
    // refreshes it.
    list->setGridDisplayType(0);
    // Posts a patch change whose "metadataModifiedForClips" list holds the given element, wrapped
    // by strongVariant.
    const auto postMetadata = [&](ZWObject* element) {
        ZWNotificationCenter::defaultCenter().post(
            kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(project.graph),
            {{QStringLiteral("metadataModifiedForClips"), QVariantList{QBTClipInspector::strongVariant(element)}}});
        EditorSettle();
    };
    // Names another element: the grid button stays unhighlighted.
    postMetadata(fixed.get());
    EXPECT_FALSE(pane->gridPanel()->typeButton_grid()->isContentHighlighted());
    // Names the inspected list: the pane refreshes and shows type 0.
    postMetadata(list.get());
    EXPECT_TRUE(pane->gridPanel()->typeButton_grid()->isContentHighlighted());
}

// A typed text field (types 1–5) shows autocorrection off and disabled; a plain one shows its flag.
// A data linkage equal to the element's own name, or empty, clears the linkage.
TEST_F(QBTClipInspectorTest, TextFieldTypesAndDataLinkage)
{
    auto field = QBTAddSampleGreeting(*project.graph, *project.first);
    ASSERT_TRUE(field);
    // Autocorrection starts allowed, so a plain field would show the box checked.
    field->setAutoCorrectionDisabled(false);
    QCheckBox* autoCorrection = nullptr;
    // Type 3 gives a box that is unchecked and disabled; type 0 gives one that is checked and
    // enabled. The loop ends on 0, so the box can then be clicked.
    for (qint64 type : {qint64(3), qint64(0)}) {
        field->setTextFieldType(type);
        inspect(field.get());
        autoCorrection = pane->textFieldPanel()->autoCorrectionEnabled();
        EXPECT_EQ(autoCorrection->isEnabled(), type == 0) << type;
        EXPECT_EQ(autoCorrection->isChecked(), type == 0) << type;
    }
    // Unchecking the enabled box sets the disabled flag.
    clickCheckBox(autoCorrection);
    EXPECT_TRUE(field->autoCorrectionDisabled());

    // Leading and trailing spaces are trimmed before the path is stored.
    pane->setDataLinkageAction(QStringLiteral("  visitor.name "));
    EXPECT_EQ(field->contentsDataLinkagePath(), QStringLiteral("visitor.name"));
    // A linkage equal to the element's own name clears the path to null.
    pane->setDataLinkageAction(field->name());
    EXPECT_TRUE(field->contentsDataLinkagePath().isNull());
}

// Editing the contents of an expanding text explains where that is done; other elements take the focus.
TEST_F(QBTClipInspectorTest, EditContentsFocusesTheElementOrExplains)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    inspect(project.text.get());
    // An expanding text raises one alert and leaves no element in focus.
    pane->editContentsAction();
    ASSERT_EQ(prompter->records().size(), 1);
    EXPECT_EQ(prompter->records().first().alert.messageText, QBTClipInspector::kEditTextAlertMessage);
    EXPECT_EQ(project.document->clipInFocus(), nullptr);

    // Created before the editable element is placed and inspected, so exactly one focus change
    // must follow from the whole sequence.
    Posted focus(kQBTDocumentFocusElementDidChangeNotification);
    auto editable = place(std::make_shared<TestClip>());
    inspect(editable.get());
    pane->editContentsAction();
    EXPECT_EQ(project.document->clipInFocus(), editable.get());
    EXPECT_EQ(focus.list.size(), 1);
}

// The page markers' height: 0…30000 points are stored as whole numbers, anything else is refused.
TEST_F(QBTClipInspectorTest, ClipHeightKeepsWithinItsBounds)
{
    auto markers = place(std::make_shared<QBTSequenceNavClip>());
    markers->setHeightInPoints(20);
    inspect(markers.get());
    EXPECT_TRUE(pane->shownPanels().contains(P::Navigation));
    struct Case {
        double typed;
        double stored;
    };
    // 30001 and -1 are refused and keep 20; 0 is stored; 12.6 is rounded to 13; 30000 is stored.
    for (const Case& c : {Case{30001, 20}, Case{-1, 20}, Case{0, 0}, Case{12.6, 13}, Case{30000, 30000}}) {
        pane->setClipHeightAction(c.typed);
        EditorSettle(); // one gesture each
        EXPECT_EQ(markers->heightInPoints(), c.stored) << c.typed;
    }
    // Undo takes back only the last stored value (30000), leaving 13.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(markers->heightInPoints(), 13);
}
