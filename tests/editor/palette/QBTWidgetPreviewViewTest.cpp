// The widget preview views: their operations, the layers' transforms against matrices worked out by hand,
// where the previews land on the drawn devices, the wearable's hover and double-clicks, and the smart
// glasses' blending.

#include "DevicePreviewTestSupport.h"
#include "QBTAppleWatchWidgetPreviewView.h"
#include "QBTDevicePictures.h"
#include "QBTEpsonBTPreviewView.h"
#include "QBTSamsungEdgeWidgetPreviewView.h"
#include "QBTTizenWearableWidgetPreviewView.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QBTWidgetPreviewView>()>;

// Wraps a default-constructed View in a base-class pointer, so views of different types can share
// one row table.
template <class View> Factory factory()
{
    return [] { return std::make_unique<View>(); };
}

// Each view sits at (4, 6, 300, 500) in a 320 × 400 parent, and resizeForFormat must keep its
// origin and width. In this table only the watch differs, taking 540, which is 1.8 × its width of
// 300; every other view takes the parent's 400.
TEST(QBTWidgetPreviewView, OperationsOfEachDevice)
{
    struct Row {
        const char* view;
        Factory make;
        int layers;
        bool singleImage;
        int heightAfterResize; // 300 wide, in a parent 400 high
    };
    const Row rows[] = {
        {"base", factory<QBTWidgetPreviewView>(), 1, true, 400},
        {"edge panel", factory<QBTSamsungEdgeWidgetPreviewView>(), 1, true, 400},
        {"watch", factory<QBTAppleWatchWidgetPreviewView>(), 2, true, 540},
        {"wearables", factory<QBTTizenWearableWidgetPreviewView>(), 2, false, 400},
        {"smart glasses", factory<QBTEpsonBTPreviewView>(), 1, true, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        QWidget parent;
        parent.resize(320, 400);
        std::unique_ptr<QBTWidgetPreviewView> view = row.make();
        view->setParent(&parent);
        view->setGeometry(4, 6, 300, 500);
        EXPECT_EQ(view->numberOfPreviewLayers(), row.layers);
        EXPECT_EQ(view->takesSinglePreviewImage(), row.singleImage);
        view->resizeForFormat();
        EXPECT_EQ(view->geometry(), QRect(4, 6, 300, row.heightAfterResize));
        // Detaches the view so the unique_ptr stays its only owner and the parent's destructor
        // never deletes it as a child.
        view->setParent(nullptr);
    }
}

// Corners of the layer's square after each transform, divided by w, worked out from the 4 × 4 matrices
// of the steps (each step applied to a point before the ones before it).
TEST(QBTWidgetPreviewView, LayerTransformsMatchTheirMatrices)
{
    struct Row {
        const char* what;
        KM4x4Matrix transform;
        // Pairs of a point in the layer's own coordinates and where the plane transform must put
        // it.
        QList<std::pair<QPointF, QPointF>> corners;
    };
    // The edge panel's transform depends on the picture's size, while the others take a layer
    // index. The watch's (300, 375) row checks a point far outside the unit square, where a
    // perspective divide shows up most.
    const Row rows[] = {
        {"edge panel on a 300 × 250 picture", QBTSamsungEdgeWidgetPreviewView::layerTransform(300, 250),
         {{{0, 0}, {279.6, 185.0}},
          {{1, 0}, {279.014169416, 184.623064320}},
          {{0, 1}, {280.001126572, 184.449499323}},
          {{1, 1}, {279.415295989, 184.072563643}}}},
        {"watch in perspective", QBTAppleWatchWidgetPreviewView::layerTransform(0),
         {{{0, 0}, {0, 0}},
          {{1, 0}, {0.311614210, -0.162767028}},
          {{0, 1}, {0.270751106, 0.187151500}},
          {{1, 1}, {0.582345585, 0.024468686}},
          {{300, 375}, {189.422860088, 20.767086180}}}},
        {"watch from the front", QBTAppleWatchWidgetPreviewView::layerTransform(1),
         {{{0, 0}, {0, 0}}, {{1, 0}, {0.29, 0}}, {{0, 1}, {0, 0.29}}, {{1, 1}, {0.29, 0.29}}}},
        {"round watch", QBTTizenWearableWidgetPreviewView::layerTransform(0),
         {{{0, 0}, {0, 0}}, {{1, 0}, {0.44, 0}}, {{0, 1}, {0, 0.44}}, {{1, 1}, {0.44, 0.44}}}},
        {"band", QBTTizenWearableWidgetPreviewView::layerTransform(1),
         {{{0, 0}, {0, 0}}, {{1, 0}, {0.75, 0}}, {{0, 1}, {0, 0.75}}, {{1, 1}, {0.75, 0.75}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Flattens the 4 × 4 matrix into a 2D QTransform; each mapped point must match to within
        // 1e-6.
        const QTransform plane = QBTWidgetPreviewLayer::planeTransform(row.transform);
        for (const auto& [corner, expected] : row.corners) {
            const QPointF mapped = plane.map(corner);
            // Streams the corner so a failure names which point was off.
            EXPECT_NEAR(mapped.x(), expected.x(), 1e-6) << corner.x() << ", " << corner.y();
            EXPECT_NEAR(mapped.y(), expected.y(), 1e-6) << corner.x() << ", " << corner.y();
        }
    }
    // The frame's origin moves the whole layer.
    QBTWidgetPreviewLayer layer;
    layer.frame = QRectF(10, 20, 30, 40);
    layer.transform = QBTTizenWearableWidgetPreviewView::layerTransform(0);
    // (1, 1) scales by 0.44 to (0.44, 0.44) and is then shifted by the frame's origin (10, 20);
    // QPointF's equality is fuzzy, so the exact literal is enough.
    EXPECT_EQ(layer.toView().map(QPointF(1, 1)), QPointF(10.44, 20.44));
}

// Layers appear only once an image is set, and their count equals numberOfPreviewLayers. A null
// image removes them all, and a second image builds them again. The first image is checked on the
// last layer and the second on the first, so a two-layer view has both ends covered.
TEST(QBTWidgetPreviewView, SingleImageViewsMakeTheirLayersForAnImageAndDropThemForNone)
{
    const Factory factories[] = {factory<QBTSamsungEdgeWidgetPreviewView>(), factory<QBTAppleWatchWidgetPreviewView>(),
                                 factory<QBTEpsonBTPreviewView>()};
    // The two sizes are transposed, so the rebuilt layers follow a different aspect.
    const QImage first = solidImage(20, 10, Qt::red), second = solidImage(10, 20, Qt::blue);
    for (const Factory& make : factories) {
        std::unique_ptr<QBTWidgetPreviewView> view = make();
        SCOPED_TRACE(view->numberOfPreviewLayers());
        EXPECT_TRUE(view->previewLayers().isEmpty());
        view->setPreviewImage(first);
        // ASSERT stops the test before last() or first() could be called on an empty list.
        ASSERT_EQ(view->previewLayers().size(), view->numberOfPreviewLayers());
        EXPECT_EQ(view->previewLayers().last().contents, first);
        view->setPreviewImage(QImage());
        EXPECT_TRUE(view->previewLayers().isEmpty());
        view->setPreviewImage(second);
        ASSERT_EQ(view->previewLayers().size(), view->numberOfPreviewLayers());
        EXPECT_EQ(view->previewLayers().first().contents, second);
    }
}

// Each single-image view shows its image at the centre of every layer's quad on its pictures.
TEST(QBTWidgetPreviewView, SingleImagesLandOnTheDevicesDisplays)
{
    struct Row {
        const char* what;
        Factory make;
        QImage image;
    };
    // Each image is solid, so any pixel of it, here (0, 0), gives the colour expected on screen.
    const Row rows[] = {
        {"edge panel", factory<QBTSamsungEdgeWidgetPreviewView>(), solidImage(2560, 160, Qt::green)},
        {"watch", factory<QBTAppleWatchWidgetPreviewView>(), solidImage(312, 390, Qt::magenta)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QBTWidgetPreviewView> view = row.make();
        // 300 × 540 is the watch's own size after resizeForFormat.
        view->resize(300, 540);
        view->setPreviewImage(row.image);
        const QImage shown = grabImage(*view);
        for (const QBTWidgetPreviewLayer& layer : view->previewLayers()) {
            ASSERT_FALSE(layer.frame.isEmpty());
            // The frame's centre in layer coordinates, mapped into the view. widgetPoint turns it
            // into an image row with the view's height, the same flip the smart-glasses test does
            // by hand.
            const QPointF centre = layer.toView().map(QPointF(layer.frame.width() / 2, layer.frame.height() / 2));
            EXPECT_TRUE(nearColor(shown.pixelColor(widgetPoint(centre.x(), centre.y(), view->height())), row.image.pixelColor(0, 0)))
                << centre.x() << ", " << centre.y();
        }
    }
}

// A display rect for format 21 covers the whole view, yet hovering reports format 0 and a
// double-click reaches no delegate.
TEST(QBTWidgetPreviewView, SingleImageViewsIgnoreTheMouse)
{
    QBTSamsungEdgeWidgetPreviewView view;
    RecordingDelegate delegate;
    view.setDelegate(&delegate);
    view.resize(300, 500);
    view.setPreviewImage(solidImage(2560, 160, Qt::green));
    view.setDisplayRectsByFormat({{21, QRectF(0, 0, 300, 500)}});
    view.show();
    view.activateWindow();
    // Mouse events are synthesized only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Rebuilds the hover areas from the display rects set above before the mouse moves.
    view.updateTrackingAreas();
    QTest::mouseMove(&view, QPoint(150, 250));
    EXPECT_EQ(view.formatWithMouseOver(), 0u);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(150, 250));
    EXPECT_TRUE(delegate.formats.isEmpty());
}

// At 300 × 1000 the round watch's picture (square, 399 wide) lies at (−49.5, 593) and the band's
// (135 × 337.5) at (82.5, 185.5), growing upwards.
class TizenViewTest : public ::testing::Test {
protected:
    // Checks the picture proportions that the fixture's positions rest on: a square watch and a
    // band whose width is 2/5 of its height (135 / 337.5 = 0.4).
    void SetUp() override
    {
        const QImage watch = QBTDevicePicture(QStringLiteral("gears2-bg1"));
        const QImage band = QBTDevicePicture(QStringLiteral("gear-fit2_tracking_product_blue"));
        ASSERT_EQ(watch.width(), watch.height());
        ASSERT_EQ(band.width() * 5, band.height() * 2);
        view.resize(300, 1000);
        view.setDelegate(&delegate);
    }
    QBTTizenWearableWidgetPreviewView view;
    RecordingDelegate delegate;
};

// Only the round watch gets an image, so the band must neither highlight nor answer clicks.
TEST_F(TizenViewTest, OnlyDevicesWithAPreviewHoverAndTakeDoubleClicks)
{
    QBTDevicePreviewDictionary previews;
    previews.insert(QBTTizenWearableWidgetPreviewView::kRoundWatchFormat, {solidImage(60, 60, Qt::green)});
    view.setPreviewImagesDictionary(previews);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::qWait(50); // the previews arrive, the view paints, its hover areas follow 10 ms later
    // The wearables view is not single-image, so both layers exist even with one preview.
    ASSERT_EQ(view.previewLayers().size(), 2);

    const QMap<QBTMobileScreenFormat, QRectF> rects = view.displayRectsByFormat();
    // The band, having no preview, gets no display rect.
    ASSERT_EQ(rects.keys(), QList<QBTMobileScreenFormat>({0x2000}));
    const QRectF rect = rects.value(0x2000);
    // The rect's origin is moved 27.7% and 28.7% of the picture's 399 side: −49.5 + 110.523 =
    // 61.023 and 593 + 114.513 = 707.513. Its size stays the whole 399 square.
    EXPECT_NEAR(rect.x(), -49.5 + 0.277 * 399, 1e-9);
    EXPECT_NEAR(rect.y(), 593 + 0.287 * 399, 1e-9);
    EXPECT_EQ(rect.size(), QSizeF(399, 399));

    // The hint's lines start 15 right of and 13 below the watch's name at (8, 563), growing upwards; its
    // bubble reaches 8 below them, under the description's line.
    const QPoint inBubble = widgetPoint(100, 544, 1000);
    // The bubble's colour with nothing hovered, the baseline for both hover checks.
    const QColor unhovered = grabImage(view).pixelColor(inBubble);

    // QTest points grow downwards, so onWatch is at 1000 − 150 = 850 upwards, inside the watch's
    // rect (707.5 to 1106.5). onBand is at 350, inside the band's picture (185.5 to 523, x 82.5 to
    // 217.5).
    const QPoint onWatch(150, 150), onBand(150, 650);
    QTest::mouseMove(&view, onBand);
    EXPECT_EQ(view.formatWithMouseOver(), 0u);
    EXPECT_EQ(grabImage(view).pixelColor(inBubble), unhovered);
    QTest::mouseMove(&view, onWatch);
    EXPECT_EQ(view.formatWithMouseOver(), 0x2000u);
    const QColor hovered = grabImage(view).pixelColor(inBubble);
    // Hovering the watch must darken the bubble by more than 60 in HSV value.
    EXPECT_LT(hovered.value(), unhovered.value() - 60) << hovered.name().toStdString() << " over " << unhovered.name().toStdString();
    QTest::mouseDClick(&view, Qt::LeftButton, {}, onBand);
    EXPECT_TRUE(delegate.formats.isEmpty());
    QTest::mouseDClick(&view, Qt::LeftButton, {}, onWatch);
    // One double-click on the watch reports its format and this view exactly once.
    EXPECT_EQ(delegate.formats, QList<QBTMobileScreenFormat>({0x2000}));
    EXPECT_EQ(delegate.views, QList<QWidget*>({&view}));
}

// The layer is masked to a circle: its centre shows the green image, but points 3 px in from two
// opposite corners of its square must not.
TEST_F(TizenViewTest, TheRoundWatchShowsASquareImageAsACircle)
{
    QBTDevicePreviewDictionary previews;
    previews.insert(QBTTizenWearableWidgetPreviewView::kRoundWatchFormat, {solidImage(60, 60, Qt::green)});
    view.setPreviewImagesDictionary(previews);
    // Runs pending events so the previews reach the layers before grabbing, without showing the
    // window.
    QCoreApplication::processEvents();
    const QImage shown = grabImage(view);
    // The layer is 399 × 0.44 = 175.56 square from (61.02, 707.51).
    const double x = -49.5 + 0.277 * 399, y = 593 + 0.287 * 399, side = 0.44 * 399;
    EXPECT_TRUE(nearColor(shown.pixelColor(widgetPoint(x + side / 2, y + side / 2, 1000)), Qt::green));
    // On a 175.56 side the circle's radius is 87.78, while a point 3 px in from a corner is about
    // 1.414 × 84.78 = 119.9 from the centre, well outside.
    for (const QPointF& corner : {QPointF(x + 3, y + 3), QPointF(x + side - 3, y + side - 3)})
        EXPECT_FALSE(nearColor(shown.pixelColor(widgetPoint(corner.x(), corner.y(), 1000)), Qt::green, 40));
}

TEST(QBTEpsonBTPreviewView, ColorBlendKeepsTheBackdropsLuminosity)
{
    // Results of the "color" blend of the compositing model, composited over an opaque backdrop:
    // (1 − a) × backdrop + a × SetLum(source, Lum(backdrop)), worked out by hand.
    struct Row {
        QColor backdrop, source;
        double opacity;
        QColor expected;
    };
    // Row 1: grey 128 has luminosity 0.502, and pure red 0.3 (weights 0.3, 0.59, 0.11). Adding
    // 0.202 gives (1.202, 0.202, 0.202), which clips towards 0.502 by a factor of 0.498 / 0.7.
    // That yields (1, 0.289, 0.289), or (255, 74, 74). Row 3: white's luminosity is 1, so any
    // source becomes white.
    const Row rows[] = {
        {QColor(128, 128, 128), QColor(255, 0, 0), 1.0, QColor(255, 74, 74)},
        {QColor(51, 102, 204), QColor(0, 255, 0), 1.0, QColor(0, 166, 0)},
        {QColor(255, 255, 255), QColor(0, 0, 255), 1.0, QColor(255, 255, 255)},
        {QColor(26, 26, 26), QColor(255, 255, 0), 0.25, QColor(27, 27, 20)},
        {QColor(200, 60, 30), QColor(40, 90, 220), 0.25, QColor(162, 70, 80)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.backdrop.name().toStdString() << " under " << row.source.name().toStdString());
        // 3 × 2 images with (1, 1) sampled, a pixel away from the left, right and bottom edges.
        QImage backdrop = solidImage(3, 2, row.backdrop);
        QBTEpsonBTPreviewView::blendColor(backdrop, solidImage(3, 2, row.source), row.opacity);
        EXPECT_TRUE(nearColor(backdrop.pixelColor(1, 1), row.expected));
    }
}

TEST(QBTEpsonBTPreviewView, AWhiteImageBrightensTheDarkPartsOfTheDisplay)
{
    QBTEpsonBTPreviewView view;
    view.resize(300, 400);
    // The device as drawn with no preview image, the reference for both checks below.
    const QImage before = grabImage(view);
    const QImage white = solidImage(160, 90, Qt::white);
    // The picture (300 × 187.5) sits at the top of a slot 217.5 high whose bottom is 20 below
    // 400 − 217.5; the display is inset 9 from its top and sides: (9, 212.375, 282, 158.625).
    const QRectF display = QBTEpsonBTPreviewView::displayRect(
        {QRectF(0, 192.5, 300, 187.5), 162.5, 217.5, QPointF(8, 167.5)}, 160.0 / 90.0);
    // The width is 300 − 2 × 9 = 282, and the height follows the 160 : 90 aspect: 282 × 90 / 160 =
    // 158.625. The top lies 9 below the picture's top at 380, so y = 371 − 158.625 = 212.375.
    EXPECT_NEAR(display.y(), 212.375, 1e-9);
    EXPECT_EQ(display.size(), QSizeF(282, 158.625));

    // The darkest pixel of the picture inside the display.
    QPoint darkest;
    int darkestValue = 256;
    // Image rows run from 400 − 371 = 29 to 400 − 212.375 ≈ 187, each bound pulled 2 px inwards,
    // like the columns, to stay clear of the display's edges.
    for (int y = int(400 - display.y() - display.height()) + 2; y < int(400 - display.y()) - 2; ++y) {
        for (int x = int(display.x()) + 2; x < int(display.right()) - 2; ++x) {
            const int value = before.pixelColor(x, y).value();
            if (value < darkestValue) {
                darkestValue = value;
                darkest = QPoint(x, y);
            }
        }
    }
    // A pixel darker than 128 is needed, or the brightening below would prove nothing.
    ASSERT_LT(darkestValue, 128);

    view.setPreviewImage(white);
    const QImage after = grabImage(view);
    // With the colour blend, white over the darkest spot comes out within 6 of white.
    EXPECT_TRUE(nearColor(after.pixelColor(darkest), Qt::white, 6));
    // Outside the display the picture stays as it was.
    const QPoint outside(150, int(400 - 192.5) - 4);
    EXPECT_TRUE(nearColor(after.pixelColor(outside), before.pixelColor(outside)));
}

} // namespace
