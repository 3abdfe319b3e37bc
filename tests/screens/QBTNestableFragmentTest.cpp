/*
 * Checks the stencil screen: its defaults, how its render size reacts to the document's screen in
 * editing and to the export and fill flags, what copying and archiving keep, and what applying a
 * screen format does. Each test first registers the screen, layout and archive test classes in
 * SetUp, then builds a stencil with default clip containers through makeStencil. The render-size
 * test joins the stencil and a host menu screen to a patch whose document reports one fragment as
 * in editing, so the stencil can tell whether it is shown in its own editor.
 */
#include "FragmentTestDoubles.h"
#include "LayoutTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTNestableFragment.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A document that shows one screen in its editor.
class EditingDocument : public CountingTagDocument, public QBTFragmentEditingDocument {
public:
    // The fragment the document reports as in editing; null stands for no screen in an editor,
    // which the render-size test uses as its preview case.
    QBTFragment* editing = nullptr;
    QBTFragment* fragmentInEditing() const override { return editing; }
};

class NestableFragment : public ::testing::Test {
protected:
    // Runs before every test, so each class a test builds or decodes is registered before the
    // first fragment is made.
    void SetUp() override
    {
        QBTScreensRegisterTypes();
        RegisterLayoutTestTypes();
        PlinthRegisterArchiveTestTypes();
    }

    static QBTNestableFragmentPtr makeStencil(const QString& name = QStringLiteral("Card"))
    {
        auto stencil = std::make_shared<QBTNestableFragment>(name);
        // Gives the stencil its chrome containers, such as the device status bar container that
        // the format test reads.
        stencil->makeDefaultClipContainers();
        return stencil;
    }
};

TEST_F(NestableFragment, ANewStencilFillsTheWidthAndIsFiftyPointsSquare)
{
    auto stencil = makeStencil();
    EXPECT_TRUE(stencil->fillScreenHorizontally());
    EXPECT_EQ(stencil->contentSizeInPoints(), QSizeF(50, 50));
    EXPECT_TRUE(stencil->overrideContentSizeInPoints().isEmpty());
    EXPECT_EQ(QBTNestableFragment::displayNameOfKind(), QStringLiteral("Stencil"));
    EXPECT_TRUE(stencil->isResizable());
    EXPECT_TRUE(stencil->canBeFilledOutByDataSheet());
    EXPECT_TRUE(stencil->generatesDataSheetMethods());
    EXPECT_FALSE(stencil->supportsMasterScreenGuides());

    // A menu screen and a second stencil are valid hosts; only the stencil itself is refused, so a
    // stencil cannot contain itself.
    auto other = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
    EXPECT_FALSE(stencil->canBeNestedInsideFragment(stencil.get()));
    EXPECT_TRUE(stencil->canBeNestedInsideFragment(other.get()));
    EXPECT_TRUE(stencil->canBeNestedInsideFragment(makeStencil(QStringLiteral("Other")).get()));
}

// The override of 200 × 100 points fills the device width only while the stencil is in its own editor and
// not in an export; nested (another screen in editing), previewed (no document) or exported, it keeps its
// width. The height always follows the points.
TEST_F(NestableFragment, RenderSizeFillsTheWidthOnlyInItsOwnEditor)
{
    EditingDocument document;
    auto graph = std::make_shared<QBTAppPatch>();
    // Only a document attached to the graph can report which fragment is in editing; the test
    // detaches it again before returning.
    graph->setDocument(&document);
    auto stencil = makeStencil();
    auto host = std::make_shared<QBTMenuFragment>(QStringLiteral("Host"));
    graph->addNode(stencil);
    graph->addNode(host);
    stencil->setOverrideContentSizeInPoints(QSizeF(200, 100));

    enum class Situation { InEditing, Nested, Preview, InExport, FillOff };
    // Expected sizes come from each format's own pixels per point, so the test holds for both
    // formats; if p were 2, own would be 400 × 200 and filled would be the device width × 200.
    for (const QBTMobileScreenFormat format : {QBTMobileScreenFormat(18), QBTMobileScreenFormat(9)}) {
        const double p = QBTMobileScreenFormatPixelsPerPoint(format);
        const QSizeF own(std::round(200 * p), std::round(100 * p));
        const QSizeF filled(QBTMobileScreenFormatResolutionInPixels(format).width(), std::round(100 * p));
        const struct {
            Situation situation;
            QSizeF expected;
        } cases[] = {{Situation::InEditing, filled}, {Situation::Nested, own}, {Situation::Preview, own},
                     {Situation::InExport, own}, {Situation::FillOff, own}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", case " << int(c.situation));
            // Nested edits the host and Preview edits nothing; the other three cases edit the
            // stencil itself and differ only in the export and fill flags set next.
            document.editing = c.situation == Situation::Nested ? host.get()
                               : c.situation == Situation::Preview ? nullptr
                                                                   : stencil.get();
            stencil->setInExport(c.situation == Situation::InExport);
            stencil->setFillScreenHorizontally(c.situation != Situation::FillOff);
            EXPECT_EQ(stencil->renderSizeForFormat(format), std::optional<QSizeF>(c.expected));
        }
    }
    // Puts both flags back to their defaults so the canvas check below sees only the cleared
    // override.
    stencil->setInExport(false);
    stencil->setFillScreenHorizontally(true);

    // Without an override the content size counts; the canvas in editing follows the format in editing.
    document.editing = host.get();
    stencil->setOverrideContentSizeInPoints(QSizeF());
    // With the override cleared the 81 × 33 points are converted per axis; if p were 3 the canvas
    // would be 243 × 99 pixels.
    stencil->setContentSizeInPoints(QSizeF(81, 33));
    const double p = QBTMobileScreenFormatPixelsPerPoint(stencil->screenFormatInEditing());
    EXPECT_EQ(stencil->canvasSizeInEditing(), QSizeF(std::round(81 * p), std::round(33 * p)));
    graph->setDocument(nullptr);
}

TEST_F(NestableFragment, FillingIsArchivedAndTheOverrideOnlyCopied)
{
    auto stencil = makeStencil();
    // Fill is on by default, so turning it off shows the copy carries the flag and does not just
    // fall back to the default.
    stencil->setFillScreenHorizontally(false);
    stencil->setOverrideContentSizeInPoints(QSizeF(120, 40));
    auto copy = std::dynamic_pointer_cast<QBTNestableFragment>(stencil->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->fillScreenHorizontally());
    EXPECT_EQ(copy->overrideContentSizeInPoints(), QSizeF(120, 40));

    stencil->setFillScreenHorizontally(true);
    // After the round trip fill survives, but the override comes back empty and the content size
    // is back to 50 × 50.
    auto decoded = PlinthRoundTrip<QBTNestableFragment>(stencil);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->fillScreenHorizontally());
    EXPECT_TRUE(decoded->overrideContentSizeInPoints().isEmpty());
    EXPECT_EQ(decoded->contentSizeInPoints(), QSizeF(50, 50));

    // Stencils stored before the setting existed do not fill the width.
    auto older = std::make_shared<QBTMenuFragment>(QStringLiteral("Old"));
    older->makeDefaultClipContainers();
    // The stencil is decoded from what a menu screen encodes, under the stencil's class name, and
    // reads back with fill off.
    auto read = PlinthReadArchiveWrittenAs<QBTNestableFragment>(QStringLiteral("QBTNestableFragment"),
                                                              [&](ZWCoder& coder) { older->encodeWithCoder(coder); });
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->fillScreenHorizontally());
}

TEST_F(NestableFragment, ApplyingAFormatHidesTheStatusBarAndSizesTheCanvas)
{
    auto stencil = makeStencil();
    // Fill off keeps the render width at the stencil's own width instead of the device width.
    stencil->setFillScreenHorizontally(false);
    const QBTClipBaseElementPtr statusBar = QBTElementOfClipContainer(stencil->deviceStatusBarClipContainer());
    ASSERT_TRUE(statusBar);
    statusBar->setHidden(false);
    stencil->applyScreenFormat(18);
    EXPECT_TRUE(statusBar->isHidden());
    EXPECT_EQ(stencil->tiledPatch()->canvasSize(), stencil->renderSizeForFormat(18).value());
    // Each output starts at −1, so any edge that getLayoutTop leaves unwritten fails the rectangle
    // check.
    double top = -1, bottom = -1, left = -1, right = -1;
    stencil->getLayoutTop(&top, &bottom, &left, &right, 18);
    EXPECT_EQ(QRectF(QPointF(left, top), QPointF(right, bottom)), QRectF(QPointF(0, 0), stencil->renderSizeForFormat(18).value()));
}

} // namespace
