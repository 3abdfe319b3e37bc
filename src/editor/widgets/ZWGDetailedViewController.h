#pragma once

#include "ZWGCommonUIController.h"

#include <memory>

// A list row made of a main control (another row's controller, owned) and a detail view at its right
// (owned once given). loadView() builds the row's view: the main control's view from the left, as tall
// as the taller of the two, and the detail view after it, centred vertically; the main view takes the
// width the detail view leaves.
class ZWGDetailedViewController : public ZWGCommonUIController {
    Q_OBJECT
public:
    explicit ZWGDetailedViewController(std::unique_ptr<ZWGCommonUIController> mainViewController);
    ~ZWGDetailedViewController() override;

    ZWGCommonUIController* mainViewController() const { return m_main.get(); }
    QWidget* detailView() const { return m_detail; }
    void setDetailView(QWidget* detailView);

    void loadView() override;

private:
    void layOut();

    std::unique_ptr<ZWGCommonUIController> m_main;
    QPointer<QWidget> m_detail;
};
