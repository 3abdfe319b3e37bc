#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZWGListController;

// One row of a list controller (ZWGListController). The generic-view kind shows any view the owner
// gives it; the row owns that view from then on (a view set before is deleted). A hidden row keeps its
// place in the list but takes no room at the next repack.
class ZWGCommonUIController : public QObject {
    Q_OBJECT
public:
    enum Type { kZWGCommonUI_GenericNSView = 0 };

    explicit ZWGCommonUIController(Type type = kZWGCommonUI_GenericNSView);
    ~ZWGCommonUIController() override;

    Type type() const { return m_type; }
    QWidget* view() const { return m_view.data(); }
    void setView(QWidget* view);

    bool isHidden() const { return m_hidden; }
    // Marks the row; the list lays it out (or leaves it out) at its next repack.
    void setHidden(bool hidden) { m_hidden = hidden; }

private:
    Type m_type;
    QPointer<QWidget> m_view;
    bool m_hidden = false;
};
