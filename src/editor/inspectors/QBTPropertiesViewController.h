#pragma once

#include "QBTInterfaceFileBuilding.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The base of the element pane's property panels: it loads its interface file (made known by the
// panel's class before) and owns the view. A panel is passive: it offers its controls, and the pane
// that shows it connects them, fills them and writes the edits.
class QBTPropertiesViewController : public QObject {
    Q_OBJECT
public:
    explicit QBTPropertiesViewController(const QString& interfaceFile, QObject* parent = nullptr);
    ~QBTPropertiesViewController() override;

    QWidget* view() const { return m_view; }
    // The outlet of the view as a `T`, or null.
    template <class T> T* outlet(const char* name) const { return QBTInterfaceFileBuilding::outlet<T>(m_view, name); }

private:
    QPointer<QWidget> m_view;
};
