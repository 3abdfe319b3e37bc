// The device preview list as the panel and the user drive it: sizing and scrolling in a scroll area, the
// labels, the pixels of devices with and without previews, hover and double-clicks, and previews handed
// over from another thread while the list paints.

#include "DevicePreviewTestSupport.h"
#include "QBTDevicePreviewDrawing.h"
#include "QBTDevicePreviewListView.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// The panel's scale for a list 320 points wide.
const double kPanelScale = 320 / (160.55 + 30);

// Formats 18, 17 and 10 at the panel's scale: devices 118 × 195, 195 × 118 and 120 × 198, in a list
// 586 points high (195 + 118 + 198 + 3 × 25). Screens, growing upwards: 18 (18, 391, 98, 175),
// 17 (18, 248, 175, 98), 10 (18, 25, 100, 178).
struct ListFixture {
    QBTDevicePreviewListView list;

    ListFixture()
    {
        list.setAutoFillBackground(true);
        QPalette palette = list.palette();
        palette.setColor(QPalette::Window, Qt::black);
        list.setPalette(palette);
        list.resize(320, 10);
        list.setPixelsPerScreenMillimeter(kPanelScale);
        list.resizeToShowFormats({18, 17, 10});
        QBTDevicePreviewDictionary previews;
        previews.insert(18, {solidImage(40, 80, Qt::red), QBTDevicePreviewPlacementFullScreen});
        previews.insert(17, {solidImage(80, 40, Qt::blue), QBTDevicePreviewPlacementFullScreen});
        list.setPreviewImagesDictionary(previews);
    }
    static QPoint centreOf18() { return widgetPoint(67, 478.5, 586); }
    static QPoint centreOf17() { return widgetPoint(105.5, 297, 586); }
    static QPoint centreOf10() { return widgetPoint(68, 114, 586); }
    // Left of the devices, beside the landscape phone.
    static QPoint besideOf17() { return widgetPoint(4, 297, 586); }
};

TEST(QBTDevicePreviewListView, SizesItselfAndScrollsInItsScrollArea)
{
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(360, 300);
    auto* list = new QBTDevicePreviewListView;
    list->resize(320, 10);
    area.setWidget(list);
    area.show();
    ASSERT_EQ(area.viewport()->height(), 300);

    // No formats: exactly as tall as the viewport.
    list->resizeToShowFormats({});
    EXPECT_EQ(list->height(), 300);
    EXPECT_TRUE(list->visibleFormats().isEmpty());

    // At 1.5 points per millimetre: 176 + 108 + 179 + 110 + 4 × 25 = 673.
    list->resizeToShowFormats({18, 17, 10, 9});
    EXPECT_EQ(list->height(), 673);
    QCoreApplication::processEvents();
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->visibleFormats(), QList<QBTMobileScreenFormat>({18, 17}));

    // Format 9's target, growing upwards, is (0, 181, 1, 110): from 382 to 492 down the list, so the
    // list scrolls until 492 is the viewport's bottom.
    list->scrollToShowFormat(9);
    EXPECT_EQ(area.verticalScrollBar()->value(), 192);
    EXPECT_EQ(list->visibleFormats(), QList<QBTMobileScreenFormat>({17, 10}));

    list->scrollToShowFormat(13); // not listed
    EXPECT_EQ(area.verticalScrollBar()->value(), 192);
    list->scrollToShowFormat(18);
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(QBTDevicePreviewListView, KeepsItsScaleForValuesThatAreNotPositiveNumbers)
{
    QBTDevicePreviewListView list;
    EXPECT_EQ(list.pixelsPerScreenMillimeter(), 1.5);
    for (double ppm : {0.0, -2.0, qQNaN(), qInf(), -qInf()})
        list.setPixelsPerScreenMillimeter(ppm);
    EXPECT_EQ(list.pixelsPerScreenMillimeter(), 1.5);
    list.resizeToShowFormats({18});
    EXPECT_EQ(list.height(), 176 + 25);
    list.setPixelsPerScreenMillimeter(kPanelScale);
    list.resizeToShowFormats({18});
    EXPECT_EQ(list.height(), 195 + 25);
}

TEST(QBTDevicePreviewListView, LabelsBreakNamesAtTheirBracket)
{
    struct Row {
        QBTMobileScreenFormat format;
        QString name;
        QString size;
    };
    const Row rows[] = {
        {9, QStringLiteral("Medium Android \n(like Galaxy S)"), QStringLiteral("Landscape 4.8\"")},
        {18, QStringLiteral("iPhone 6-8"), QStringLiteral("4.7\"")},
        {15, QStringLiteral("iPad"), QStringLiteral("7.9\"-10\"")},
        {16, QStringLiteral("iPad"), QStringLiteral("7.9\"-10\"")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(QBTDevicePreviewListView::deviceNameLabel(row.format), row.name);
        EXPECT_EQ(QBTDevicePreviewListView::screenInfoLabel(row.format), row.size);
    }
}

// Labels keep their sizes and blurred shadows between repaints: a label drawn again, anywhere and at any
// scale, has the pixels of its shadow blurred afresh with its text drawn over it.
TEST(QBTDevicePreviewListView, LabelsDrawnAgainMatchAFreshShadow)
{
    const QBTDevicePreviewTextStyle style = QBTDevicePreviewTextStyle::nameStyle(10);
    const QString text = QStringLiteral("Medium Android \n(like Galaxy S)");
    struct Case {
        QPointF point;
        double scale;
    };
    const Case cases[] = {{{10, 20}, 1}, {{10.4, 20.7}, 1}, {{33.25, 5.5}, 2}, {{10, 20}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const auto canvas = [&] {
            QImage image(QSize(160, 80) * c.scale, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.scale);
            image.fill(Qt::darkGray);
            return image;
        };
        QImage expected = canvas();
        {
            QPainter painter(&expected);
            const QSizeF size = style.measure(text);
            const QRectF rect(QPointF(c.point.x(), 80 - c.point.y() - size.height()), size);
            QBTDrawBlurredShadow(painter, rect, style.shadowBlurRadius, [&](QPainter& p) {
                p.setFont(style.font);
                p.setPen(style.shadowColor);
                p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
            });
            painter.setFont(style.font);
            painter.setPen(style.color);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
        }
        for (int pass = 0; pass < 2; ++pass) {
            QImage drawn = canvas();
            QPainter painter(&drawn);
            style.drawAtPoint(painter, c.point, 80, text);
            painter.end();
            EXPECT_EQ(drawn, expected) << "pass " << pass;
        }
    }
}

// A device body drawn from its kept image has the pixels of the rounded rectangle filled afresh, at any
// place within the pixel grid and at any scale, drawn again or not; with a covered part, the pixels outside
// the covered part are the same.
TEST(QBTDevicePreviewListView, BodiesDrawnAgainMatchAFreshFill)
{
    struct Case {
        QRectF rect;
        double scale;
    };
    const Case cases[] = {{{10, 20, 118, 60}, 1}, {{10.4, 20.7, 117.3, 59.5}, 1}, {{3.25, 5.5, 90, 40}, 2}, {{10, 20, 118, 60}, 2}};
    const auto canvas = [](double scale) {
        QImage image(QSize(160, 100) * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(40, 90, 160));
        return image;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y() << " scale " << c.scale);
        QImage expected = canvas(c.scale);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            QPainterPath path;
            path.addRoundedRect(c.rect, 5, 5);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, Qt::black);
        }
        const QRectF covered = c.rect.adjusted(6.3, 6.3, -6.3, -6.3);
        for (int pass = 0; pass < 2; ++pass) {
            QImage drawn = canvas(c.scale);
            QImage rim = canvas(c.scale);
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                QBTFillRoundedRect(painter, c.rect, 5, Qt::black);
                QPainter rimPainter(&rim);
                rimPainter.setRenderHint(QPainter::SmoothPixmapTransform);
                QBTFillRoundedRect(rimPainter, c.rect, 5, Qt::black, covered);
                // What the caller paints over the covered part.
                rimPainter.fillRect(covered, Qt::white);
                painter.fillRect(covered, Qt::white);
            }
            QImage expectedCovered = expected;
            {
                QPainter painter(&expectedCovered);
                painter.fillRect(covered, Qt::white);
            }
            EXPECT_EQ(drawn, expectedCovered) << "pass " << pass;
            EXPECT_EQ(rim, expectedCovered) << "pass " << pass;
        }
    }
}

TEST(QBTDevicePreviewListView, DrawsPreviewsOnTheScreensOfTheirDevices)
{
    ListFixture fixture;
    QBTDevicePreviewListView& list = fixture.list;
    ASSERT_EQ(list.height(), 586);
    QCoreApplication::processEvents();
    list.setScreenFormatInEditing(17);

    QImage shown = grabImage(list);
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf18()), Qt::red));
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf17()), Qt::blue));
    // Listed without a preview: the dark-grey screen.
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf10()), QColor(85, 85, 85)));
    // The band of the edited format (0.25, 0.5, 0.45 at alpha 0.5) over the black background.
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::besideOf17()), QColor(32, 64, 57)));
    EXPECT_TRUE(nearColor(shown.pixelColor(widgetPoint(4, 478.5, 586)), Qt::black));

    // "Base format" appears above the name of the default format.
    const QRect baseLabel(134, 586 - 391 - 20 - 32 - 14, 120, 14);
    list.setBaseScreenFormat(18);
    const QImage withBase = grabImage(list);
    EXPECT_NE(withBase.copy(baseLabel), shown.copy(baseLabel));

    // Disabled: black screens, previews at 40 percent.
    list.setIsDisabled(true);
    shown = grabImage(list);
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf18()), QColor(102, 0, 0)));
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf17()), QColor(0, 0, 102)));
    EXPECT_TRUE(nearColor(shown.pixelColor(ListFixture::centreOf10()), Qt::black));
}

TEST(QBTDevicePreviewListView, HoveringADeviceShowsTheHint)
{
    ListFixture fixture;
    QBTDevicePreviewListView& list = fixture.list;
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    QCoreApplication::processEvents();

    // The hint's lines start at x = 40, 60 below the red screen's top (566); its bubble reaches 10 points
    // further left.
    const QPoint inBubble = widgetPoint(32, 506 + 10, 586);
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(inBubble), Qt::red));

    QTest::mouseMove(&list, ListFixture::centreOf18());
    EXPECT_EQ(list.formatWithMouseOver(), 18u);
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(inBubble), QColor(128, 0, 0), 3));

    QTest::mouseMove(&list, ListFixture::centreOf17());
    EXPECT_EQ(list.formatWithMouseOver(), 17u);
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(inBubble), Qt::red));
    QTest::mouseMove(&list, widgetPoint(300, 478.5, 586)); // right of the devices
    EXPECT_EQ(list.formatWithMouseOver(), 0u);

    // Disabled, as the panel does it: no hover areas, so no hint.
    QTest::mouseMove(&list, ListFixture::centreOf18());
    EXPECT_EQ(list.formatWithMouseOver(), 18u);
    list.setIsDisabled(true);
    list.updateTrackingAreas();
    EXPECT_EQ(list.formatWithMouseOver(), 0u);
    QTest::mouseMove(&list, ListFixture::centreOf18() + QPoint(2, 0));
    EXPECT_EQ(list.formatWithMouseOver(), 0u);
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(inBubble), QColor(102, 0, 0)));
}

TEST(QBTDevicePreviewListView, DoubleClicksOnADeviceReachTheDelegate)
{
    ListFixture fixture;
    QBTDevicePreviewListView& list = fixture.list;
    RecordingDelegate delegate;
    list.setDelegate(&delegate);
    list.show();

    QTest::mouseClick(&list, Qt::LeftButton, {}, ListFixture::centreOf17());
    EXPECT_TRUE(delegate.formats.isEmpty());
    QTest::mouseDClick(&list, Qt::LeftButton, {}, ListFixture::centreOf17());
    EXPECT_EQ(delegate.formats, QList<QBTMobileScreenFormat>({17}));
    EXPECT_EQ(delegate.views, QList<QWidget*>({&list}));
    QTest::mouseDClick(&list, Qt::LeftButton, {}, widgetPoint(300, 478.5, 586)); // beside the devices
    EXPECT_EQ(delegate.formats.size(), 1);

    list.setIsDisabled(true);
    list.updateTrackingAreas();
    QTest::mouseDClick(&list, Qt::LeftButton, {}, ListFixture::centreOf10());
    EXPECT_EQ(delegate.formats, QList<QBTMobileScreenFormat>({17, 10}));
}

// A preview that arrives repaints its device only; the others keep their pixels untouched. Previews handed
// over again unchanged repaint nothing, and none at all repaint the whole list.
TEST(QBTDevicePreviewListView, APreviewArrivingRepaintsOnlyItsDevice)
{
    struct PaintRecordingList : QBTDevicePreviewListView {
        QRegion painted;
        void paintEvent(QPaintEvent* event) override
        {
            painted += event->region();
            QBTDevicePreviewListView::paintEvent(event);
        }
    };
    PaintRecordingList list;
    list.resize(320, 10);
    list.setPixelsPerScreenMillimeter(kPanelScale);
    list.resizeToShowFormats({18, 17, 10});
    QBTDevicePreviewDictionary previews;
    previews.insert(18, {solidImage(40, 80, Qt::red), QBTDevicePreviewPlacementFullScreen});
    list.setPreviewImagesDictionary(previews);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::processEvents();
    const auto settle = [&] {
        list.painted = QRegion();
        QApplication::processEvents();
        QApplication::processEvents();
        return list.painted;
    };
    settle();

    const QRectF up = list.displayRectsByFormat().value(17);
    const QRect device = QRectF(up.x(), list.height() - up.y() - up.height(), up.width(), up.height()).toAlignedRect();
    previews.insert(17, {solidImage(80, 40, Qt::blue), QBTDevicePreviewPlacementFullScreen});
    list.setPreviewImagesDictionary(previews);
    const QRegion painted = settle();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(device.adjusted(-1, -1, 1, 1).contains(painted.boundingRect())) << "painted beyond the device";
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(ListFixture::centreOf17()), Qt::blue));
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(ListFixture::centreOf18()), Qt::red));

    list.setPreviewImagesDictionary(previews);
    EXPECT_TRUE(settle().isEmpty());
    list.setPreviewImagesDictionary(std::nullopt);
    EXPECT_EQ(settle().boundingRect(), list.rect());
}

TEST(QBTDevicePreviewListView, TakesPreviewsFromAnotherThreadWhilePainting)
{
    ListFixture fixture;
    QBTDevicePreviewListView& list = fixture.list;
    list.show();
    const QImage red = solidImage(8, 16, Qt::red), green = solidImage(8, 16, Qt::green);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            QBTDevicePreviewDictionary previews;
            previews.insert(18, {i % 2 ? green : red, QBTDevicePreviewPlacementFullScreen});
            list.setPreviewImagesDictionary(previews);
        }
        done = true;
    });
    while (!done) {
        list.repaint();
        QCoreApplication::processEvents();
    }
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(nearColor(grabImage(list).pixelColor(ListFixture::centreOf18()), Qt::green));
}

} // namespace
