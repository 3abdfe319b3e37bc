#include "QBTProjectWindowScroller.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// The legacy style of scroll bars (always shown), or the overlay kind, which here draws a scroll bar
// as a plain green area (the overlay kind of the platform's styles fades in and out with time).
class ScrollBarStyle : public QProxyStyle {
public:
    explicit ScrollBarStyle(bool transient) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_transient(transient)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return m_transient ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (m_transient && control == CC_ScrollBar)
            painter->fillRect(option->rect, Qt::green);
        else
            QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    bool m_transient;
};

// A parent widget that has a background colour property, as the project window's views do.
class ColouredParent : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor MEMBER m_backgroundColor)
public:
    QColor m_backgroundColor;
};

void setUpBar(QScrollBar* bar, QStyle* style)
{
    bar->setStyle(style);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setPageStep(25);
    bar->setValue(0);
}

// The knob's rectangle, as the style lays it out.
QRect knobRect(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

} // namespace

TEST(QBTProjectWindowScrollerTest, LegacyTrackTakesItsOwnColourElseItsParentsElseGrey)
{
    const QColor grey = ZWGreyColor(0.33);
    const QColor blue = ZWRGBColor(0.1, 0.2, 0.8);
    const struct {
        const char* what;
        QColor own;
        QVariant parents; // the parent's backgroundColor property, when it has one
        QColor track;
    } rows[] = {
        {"neither", {}, {}, grey},
        {"a transparent parent", {}, QColor(Qt::transparent), grey},
        {"a nearly transparent parent", {}, ZWRGBColor(1, 0, 0, 0.005), grey},
        {"the parent's", {}, blue, blue},
        {"its own over the parent's", Qt::red, blue, Qt::red},
        {"its own transparent one, over the parent's", QColor(Qt::transparent), blue, grey},
    };
    ScrollBarStyle legacy(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* parent = new ColouredParent;
        if (row.parents.isValid())
            parent->m_backgroundColor = row.parents.value<QColor>();
        auto* bar = new QBTProjectWindowScroller(parent);
        setUpBar(bar, &legacy);
        if (row.own.isValid())
            bar->setBackgroundColor(row.own);
        bar->setGeometry(0, 0, 16, 200);
        HostWindow host(parent, QSize(16, 200), QSize(16, 200), Qt::black);
        const QRect knob = knobRect(bar);
        ASSERT_LT(knob.bottom(), 120);
        const QImage grab = grabShown(bar);
        expectSamples(grab, {{"track below the knob", {8, 190}, over({row.track})}});
        // The knob, added 15 times onto the track, comes out far brighter than the track.
        const uint32_t middle = pixelAt(grab, QPointF(knob.center()) + QPointF(0.5, 0.5));
        const uint32_t track = over({row.track});
        EXPECT_GT(qRed(middle) + qGreen(middle) + qBlue(middle), qRed(track) + qGreen(track) + qBlue(track) + 150)
            << describeARGB(middle).toStdString();
    }
}

TEST(QBTProjectWindowScrollerTest, OverlayScrollBarsDrawAsTheStyleDrawsThem)
{
    // Neither its own colour nor the brightened knob: only what the style draws.
    ScrollBarStyle overlay(true);
    auto* bar = new QBTProjectWindowScroller;
    setUpBar(bar, &overlay);
    bar->setBackgroundColor(Qt::red);
    HostWindow host(bar, QSize(16, 200), QSize(16, 200), Qt::black);
    expectSamples(grabShown(bar), {{"top", {8, 2}, over({Qt::green})},
                                   {"knob", {8, 30}, over({Qt::green})},
                                   {"bottom", {8, 198}, over({Qt::green})}});
}

#include "QBTProjectWindowScrollerTest.moc"
