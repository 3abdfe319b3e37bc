#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "NestingTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTExpandingTextClip.h"
#include "QBTGridContainerClip.h"
#include "QBTProjectNotifications.h"
#include "VivuTextNode.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// A project with a list element and stencils of one colour each: the content block red, the head green,
// the tail blue.
struct ListProject : NestingProject {
    explicit ListProject(QBTMobileScreenFormat screenFormat = 18) : NestingProject(screenFormat) {}

    QBTNestableFragmentPtr block(const QString& name, const QSizeF& pixels, const ZWColor& color)
    {
        auto stencil = addStencil(name, pixels);
        addSwatch(*stencil, QRectF(QPointF(0, 0), pixels), color);
        return stencil;
    }
    QBTNestableFragmentPtr content(const QSizeF& pixels) { return block(QStringLiteral("Content"), pixels, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1)); }
    QBTNestableFragmentPtr head(const QSizeF& pixels) { return block(QStringLiteral("Head"), pixels, ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1)); }
    QBTNestableFragmentPtr tail(const QSizeF& pixels) { return block(QStringLiteral("Tail"), pixels, ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1)); }

    // A list element of `pixels` at the top left of the host fed by a sheet of `rows` rows.
    QBTGridContainerClipPtr list(const QSizeF& pixels, qint64 type, int rows)
    {
        auto element = add<QBTGridContainerClip>(*host, QStringLiteral("List"), QRectF(QPointF(0, 0), pixels));
        element->setGridDisplayType(type);
        QStringList titles;
        for (int i = 0; i < rows; ++i)
            titles.append(QStringLiteral("Row %1").arg(i));
        element->setTakeContentsFromDataSheet(true);
        element->setSourceDataSheet(addSheet(titles));
        return element;
    }
};

uint32_t previewPixel(const QBTGridContainerClip& element, const QPoint& point)
{
    return pixelAt(*element.renderedGridPixbuf(), point.x(), point.y());
}

void expectPreview(const QBTGridContainerClip& element, const QList<PixelSample>& samples)
{
    ASSERT_TRUE(element.renderedGridPixbuf());
    expectPixelSamples([&](const QPoint& p) { return previewPixel(element, p); }, samples);
}

bool previewIsBlank(const QBTGridContainerClip& element)
{
    const QImage image = KMPixelBufferCopyAsNSBitmapImageRep(element.renderedGridPixbuf()->kmPixelBuffer(), nullptr);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

constexpr uint32_t kNothing = 0;

} // namespace

// Cell geometry per display type, in pixels of an iPhone format (P pixels per point).
TEST(GridContainerClip, PlacesItsCellsByDisplayType)
{
    // A grid whose block is wider than the element: one column from x = 0, rows of the block's height.
    {
        ListProject project;
        auto grid = project.list(QSizeF(300, 200), QBTGridDisplayTypeGrid, 3);
        grid->setNestedFragment(project.content(QSizeF(400, 50)));
        project.layOut();
        expectPreview(*grid, {{"first row at the left edge", QPoint(0, 25), kSwatchRed},
                              {"first row up to the right edge", QPoint(299, 25), kSwatchRed},
                              {"third row", QPoint(150, 125), kSwatchRed},
                              {"below three rows", QPoint(150, 175), kNothing}});
    }
    // Three columns of 80 in 300: the first at 0, the last ending at the right edge, 30 between them.
    {
        ListProject project;
        auto grid = project.list(QSizeF(300, 200), QBTGridDisplayTypeGrid, 5);
        grid->setNestedFragment(project.content(QSizeF(80, 50)));
        project.layOut();
        expectPreview(*grid, {{"column 1 starts at 0", QPoint(0, 25), kSwatchRed},
                              {"gap after column 1", QPoint(95, 25), kNothing},
                              {"column 2 from 110", QPoint(111, 25), kSwatchRed},
                              {"column 3 ends at 300", QPoint(299, 25), kSwatchRed},
                              {"gap before column 3", QPoint(215, 25), kNothing},
                              {"item 5 in row 2, column 2", QPoint(150, 75), kSwatchRed},
                              {"no sixth item", QPoint(260, 75), kNothing}});
    }
    // A horizontal list of one row centres its items vertically; the top margin moves them right.
    {
        ListProject project;
        auto row = project.list(QSizeF(400, 200), QBTGridDisplayTypeHorizontalList, 3);
        row->setNestedFragment(project.content(QSizeF(80, 120)));
        row->setGridTopMargin(10);
        project.layOut();
        const int shift = int(std::round(10 * project.ppp));
        expectPreview(*row, {{"above the centred row", QPoint(shift + 40, 38), kNothing},
                             {"the centred row", QPoint(shift + 40, 42), kSwatchRed},
                             {"its lower edge", QPoint(shift + 40, 158), kSwatchRed},
                             {"below it", QPoint(shift + 40, 162), kNothing},
                             {"left of the first item", QPoint(shift - 2, 100), kNothing},
                             {"the first item's left edge", QPoint(shift + 1, 100), kSwatchRed},
                             {"the third item", QPoint(shift + 200, 100), kSwatchRed},
                             {"after three items", QPoint(shift + 242, 100), kNothing}});
    }
}

// Lists start below their top margin: iOS formats take gridTopMargin, the others gridTopMarginAndroid.
TEST(GridContainerClip, ListsTakeTheirFormatsTopMargin)
{
    for (const QBTMobileScreenFormat format : {QBTMobileScreenFormat(18), QBTMobileScreenFormat(10)}) {
        SCOPED_TRACE(format);
        ListProject project(format);
        auto list = project.list(QSizeF(300, 400), QBTGridDisplayTypeList, 2);
        list->setNestedFragment(project.content(QSizeF(300, 50)));
        list->setGridTopMargin(40);
        list->setGridTopMarginAndroid(20);
        project.layOut();
        const int top = int(std::round((format == 18 ? 40 : 20) * project.ppp));
        expectPreview(*list, {{"above the margin", QPoint(150, top - 2), kNothing},
                              {"the first row", QPoint(150, top + 2), kSwatchRed},
                              {"the second row", QPoint(150, top + 98), kSwatchRed},
                              {"below two rows", QPoint(150, top + 102), kNothing}});
    }
}

// Head and tail blocks: showsHeadOnlyWhenListEmpty leaves the head out while the sheet has rows; without a
// content block a grid draws nothing at all, a list draws head and tail.
TEST(GridContainerClip, DrawsHeadAndTailItems)
{
    {
        ListProject project;
        auto list = project.list(QSizeF(300, 400), QBTGridDisplayTypeList, 2);
        list->setNestedFragment(project.content(QSizeF(300, 50)));
        list->setHeadFragment(project.head(QSizeF(300, 30)));
        list->setShowsHeadOnlyWhenListEmpty(true);
        project.layOut();
        EXPECT_EQ(list->previewItemCount(), 2);
        EXPECT_EQ(list->previewItemAt(0).row, 0);
        expectPreview(*list, {{"the first row on top", QPoint(150, 5), kSwatchRed}});

        list->setSourceDataSheet(project.addSheet({}));
        project.layOut();
        EXPECT_EQ(list->previewItemCount(), 1);
        expectPreview(*list, {{"the head of the empty list", QPoint(150, 5), kSwatchGreen}});
    }
    for (const qint64 type : {qint64(QBTGridDisplayTypeGrid), qint64(QBTGridDisplayTypeHorizontalList),
                              qint64(QBTGridDisplayTypeList)}) {
        SCOPED_TRACE(type);
        ListProject project;
        auto element = project.list(QSizeF(300, 400), type, 0);
        element->setHeadFragment(project.head(QSizeF(300, 30)));
        element->setTailFragment(project.tail(QSizeF(300, 40)));
        project.layOut();
        ASSERT_TRUE(element->renderedGridPixbuf());
        if (type != QBTGridDisplayTypeList) {
            EXPECT_TRUE(previewIsBlank(*element));
            continue;
        }
        expectPreview(*element, {{"the head", QPoint(150, 15), kSwatchGreen},
                                 {"the tail below it", QPoint(150, 50), kSwatchBlue},
                                 {"nothing after", QPoint(150, 75), kNothing}});
    }
}

// The rows fill the content block's linked text in sheet order; showing them reversed in the app changes
// nothing in the preview, and drawing the preview leaves the archived row (and so the saved project)
// alone.
TEST(GridContainerClip, DrawingThePreviewChangesNothingThatIsSaved)
{
    ListProject project;
    auto stencil = project.content(QSizeF(300, 60));
    project.add<QBTExpandingTextClip>(*stencil, QStringLiteral("title"), QRectF(0, 0, 300, 60));
    auto list = project.list(QSizeF(300, 400), QBTGridDisplayTypeList, 4);
    list->setNestedFragment(stencil);
    list->setSourceDataRow(1);
    project.layOut();
    const QByteArray saved = PlinthArchive(project.graph);
    const QImage forward = KMPixelBufferCopyAsNSBitmapImageRep(list->renderedGridPixbuf()->kmPixelBuffer(), nullptr);

    list->setRowOrderReversed(true);
    list->setGridTopMargin(0); // marks the preview for drawing again
    project.layOut();
    EXPECT_EQ(KMPixelBufferCopyAsNSBitmapImageRep(list->renderedGridPixbuf()->kmPixelBuffer(), nullptr), forward);
    EXPECT_EQ(list->sourceDataRow(), 1);
    list->setRowOrderReversed(false);
    EXPECT_EQ(PlinthArchive(project.graph), saved);
}

// Deleting the head or the tail block from the project clears it with the log line.
TEST(GridContainerClip, ClearsADeletedHeadOrTail)
{
    ListProject project;
    auto list = project.list(QSizeF(300, 400), QBTGridDisplayTypeList, 1);
    auto head = project.head(QSizeF(300, 30));
    auto tail = project.tail(QSizeF(300, 30));
    list->setHeadFragment(head);
    list->setTailFragment(tail);
    for (const bool deleteHead : {true, false}) {
        ZWLogCapture log;
        project.graph->deleteNode(deleteHead ? head : tail);
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph), {});
        EXPECT_EQ(log.count(QStringLiteral("fragment has been deleted, clearing references")), 1);
        EXPECT_FALSE(list->headFragment());
        EXPECT_EQ(bool(list->tailFragment()), deleteHead) << "the tail goes with its own deletion";
    }
}

// At export a list's block is laid out as wide as the element, a grid's at its own width; both keep their
// own height. A content block that is no single-page screen gives the element no size.
TEST(GridContainerClip, SizesItsBlocksForExport)
{
    ListProject project;
    auto stencil = project.addStencil(QStringLiteral("Card"), QSizeF(100, 50));
    const QSizeF own = stencil->contentSizeInPoints();
    auto element = project.add<QBTGridContainerClip>(*project.host, QStringLiteral("List"), QRectF(0, 0, 300, 400));
    element->applyOverrideContentSizeToFragment(*stencil, QSizeF(300, 400), project.format);
    EXPECT_EQ(stencil->overrideContentSizeInPoints(), QSizeF(300 / project.ppp, own.height()));
    element->setGridDisplayType(QBTGridDisplayTypeGrid);
    element->applyOverrideContentSizeToFragment(*stencil, QSizeF(300, 400), project.format);
    EXPECT_EQ(stencil->overrideContentSizeInPoints(), own);

    element->setNestedFragment(std::make_shared<QBTFragment>(QStringLiteral("Plain")));
    ZWLogCapture log;
    EXPECT_EQ(element->renderContentForLayoutWithSize(QSizeF(300, 400), project.format), QSizeF());
    EXPECT_TRUE(log.contains(QStringLiteral("invalid type of content fragment")));
}

// The golden archives of a new and of a filled list; copies keep every property.
TEST(GridContainerClip, ArchivesAndCopies)
{
    ListProject project;
    auto fresh = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("List"));
    EXPECT_EQ(fresh->gridDisplayType(), QBTGridDisplayTypeList);
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/grid-container-clip-new"), fresh).toStdString(), "");

    auto filled = VivuLayer::create<QBTGridContainerClip>(QStringLiteral("List"));
    filled->setGridDisplayType(QBTGridDisplayTypeHorizontalList);
    filled->setGridTopMargin(4);
    filled->setGridBottomMargin(5);
    filled->setGridTopMarginAndroid(6);
    filled->setShowsHeadOnlyWhenListEmpty(true);
    filled->setRowOrderReversed(true);
    filled->setFocusesOnUpdatedRow(true);
    filled->setScrollIndicatorsHidden(true);
    filled->setShowsRowActions(true);
    filled->setFilterTargetColumns(QStringLiteral("name,city"));
    // The stencils' status bars take random node tags: the golden file's come from a fixed seed.
    KMRdSetSeed(83);
    auto head = project.addStencil(QStringLiteral("Head"), QSizeF(10, 10));
    auto tail = project.addStencil(QStringLiteral("Tail"), QSizeF(10, 10));
    filled->setHeadFragment(head);
    filled->setTailFragment(tail);
    // The blocks are written with the element, as a project writes them.
    const auto root = std::make_shared<PlinthArchiveHolder>(QList<ZWObjectPtr>{filled, head, tail});
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/grid-container-clip"), root).toStdString(), "");

    const auto read = PlinthRoundTripAll({filled, head, tail})->at<QBTGridContainerClip>(0);
    const auto copy = std::dynamic_pointer_cast<QBTGridContainerClip>(filled->copyObject());
    for (const auto& other : {read, copy}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->gridDisplayType(), QBTGridDisplayTypeHorizontalList);
        EXPECT_EQ(other->gridTopMargin(), 4);
        EXPECT_EQ(other->gridBottomMargin(), 5);
        EXPECT_EQ(other->gridTopMarginAndroid(), 6);
        EXPECT_TRUE(other->showsHeadOnlyWhenListEmpty());
        EXPECT_TRUE(other->rowOrderReversed());
        EXPECT_TRUE(other->focusesOnUpdatedRow());
        EXPECT_TRUE(other->scrollIndicatorsHidden());
        EXPECT_TRUE(other->showsRowActions());
        EXPECT_EQ(other->filterTargetColumns(), QStringLiteral("name,city"));
        EXPECT_TRUE(other->headFragment());
        EXPECT_TRUE(other->tailFragment());
    }
    EXPECT_EQ(copy->headFragment(), head);
}
