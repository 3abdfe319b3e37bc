#pragma once

#include "QBTElementContentsPane.h"

#include <QPointer>

// The element-contents slot before its list lands: an empty panel that takes no command.
class QBTElementContentsStandIn : public QBTElementContentsPane {
public:
    QBTElementContentsStandIn();
    ~QBTElementContentsStandIn() override;
    QWidget* view() const override { return m_view.data(); }
    void setDocument(QBTDocument*) override {}
    void setElement(QBTClipBaseElement* element) override { m_element = element; }
    QBTClipBaseElement* element() const { return m_element; }
    bool handleAction(const QString&, QObject*, QWidget*) override { return false; }

private:
    QPointer<QWidget> m_view;
    QBTClipBaseElement* m_element = nullptr;
};
