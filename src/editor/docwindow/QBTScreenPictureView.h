#pragma once

#include "QBTMobileScreenFormat.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class QBTFragment;
class QBTFragmentPreviewRendering;

// A screen's picture in a view of the stand-in panes: the screen rendered by the document's preview
// renderer, drawn scaled to fit the view and centred over the window's background.
//
// Lazy: a view that paints without a picture (or with an outdated one) asks for a render, and a view
// paints only while some of it is visible, so a view out of sight costs nothing. The renders asked for
// run one per turn of the event loop, in the order asked, each only if its view is still outdated and
// visible then: the window shows at once and the pictures fill in while it stays responsive.
class QBTScreenPictureView : public QWidget {
public:
    // The screen to show and the format to show it in, asked at every render (a null screen: none).
    using Source = std::function<std::pair<std::shared_ptr<QBTFragment>, QBTMobileScreenFormat>()>;

    // `renderer` may be null: nothing is ever rendered.
    QBTScreenPictureView(std::shared_ptr<QBTFragmentPreviewRendering> renderer, Source source,
                         QWidget* parent = nullptr);
    ~QBTScreenPictureView() override;

    // The picture is outdated: it is rendered again after the view's next paint.
    void invalidate();
    // Renders at once, visible or not.
    void renderNow();
    // Whether a render ran since the picture was last outdated, and what it gave (null when nothing).
    bool hasRendered() const { return !m_outdated; }
    QImage picture() const { return m_picture; }
    // Whether renders asked for by the views of this process have yet to run.
    static bool hasPendingRenders();

    // The size of a screen of `pixels` scaled down (never up) to fit `box`, at least 1 × 1.
    static QSize fittedSize(const QSizeF& pixels, const QSize& box);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<QBTFragmentPreviewRendering> m_renderer;
    Source m_source;
    QImage m_picture;
    QImage m_scaled; // m_picture at the last painted size
    bool m_outdated = true;
};
