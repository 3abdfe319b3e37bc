/*
 * Builds a row from an owned main controller's view and a detail widget placed at its right.
 * loadView() parents both views under a root that calls layOut() on every resize, so the main view
 * always fills the width the detail leaves and the detail stays centred vertically.
 * setDetailView() swaps in a new detail and lays out again once the view exists.
 */
#include "ZWGDetailedViewController.h"

#include <QEvent>
#include <algorithm>
#include <functional>

namespace {

class DetailedRowView : public QWidget {
public:
    std::function<void()> onResize;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Resize && onResize)
            onResize();
        return QWidget::event(event);
    }
};

} // namespace

ZWGDetailedViewController::ZWGDetailedViewController(std::unique_ptr<ZWGCommonUIController> mainViewController)
    : m_main(std::move(mainViewController))
{
}

ZWGDetailedViewController::~ZWGDetailedViewController()
{
    // The main controller deletes its view (a child of the row's view) before the row's view goes.
    m_main.reset();
}

void ZWGDetailedViewController::setDetailView(QWidget* detailView)
{
    if (m_detail == detailView)
        return;
    // The previous detail is deleted even when a parent widget holds it; QPointer makes this do
    // nothing if it is already gone.
    delete m_detail.data();
    m_detail = detailView;
    if (view() && m_detail) {
        m_detail->setParent(view());
        layOut();
    }
}

void ZWGDetailedViewController::loadView()
{
    if (view())
        return;
    if (m_main)
        m_main->loadView();
    QWidget* mainView = m_main ? m_main->view() : nullptr;
    auto* root = new DetailedRowView;
    // Example: a main view 180×22 and a detail 20×16 give a root 200×22.
    const int height = std::max(mainView ? mainView->height() : 0, m_detail ? m_detail->height() : 0);
    const int width = (mainView ? mainView->width() : 0) + (m_detail ? m_detail->width() : 0);
    root->resize(width, height);
    if (mainView)
        mainView->setParent(root);
    if (m_detail)
        m_detail->setParent(root);
    root->onResize = [this] { layOut(); };
    setView(root);
    layOut();
}

void ZWGDetailedViewController::layOut()
{
    QWidget* root = view();
    if (!root)
        return;
    const int detailWidth = m_detail ? m_detail->width() : 0;
    if (QWidget* mainView = m_main ? m_main->view() : nullptr) {
        mainView->setGeometry(0, 0, std::max(0, root->width() - detailWidth), root->height());
        mainView->show();
    }
    if (m_detail) {
        // Example: a root 200×22 with a detail 20×16 places the detail at x 180, y 3.
        m_detail->move(root->width() - detailWidth, (root->height() - m_detail->height()) / 2);
        m_detail->show();
    }
}
