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
// Lazy: the picture is rendered when the view paints and has none (or an outdated one), and a view
// paints only while some of it is visible, so a view scrolled out of sight costs nothing.
class QBTScreenPictureView : public QWidget {
public:
    // The screen to show and the format to show it in, asked at every render (a null screen: none).
    using Source = std::function<std::pair<std::shared_ptr<QBTFragment>, QBTMobileScreenFormat>()>;

    // `renderer` may be null: nothing is ever rendered.
    QBTScreenPictureView(std::shared_ptr<QBTFragmentPreviewRendering> renderer, Source source,
                         QWidget* parent = nullptr);
    ~QBTScreenPictureView() override;

    // The picture is outdated: it renders again at the next paint.
    void invalidate();
    // Renders at once, visible or not.
    void renderNow();
    // Whether a render ran since the picture was last outdated, and what it gave (null when nothing).
    bool hasRendered() const { return !m_outdated; }
    QImage picture() const { return m_picture; }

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
