#pragma once

#include "QBTProjectNodeViewController.h"

#include <QLabel>
#include <QPointer>

// The content controller of the block of a scripted service or web service: the plug-in's description
// of what the block does.
class QBTScriptedNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "ScriptedNodeEmb"
    static void registerInterfaceFile();

    explicit QBTScriptedNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTScriptedNodeViewController"); }

    // Shows the node's description, or nothing for a node without one.
    void setNode(const TBNNodePtr& node) override;

    QLabel* info() const { return m_info.data(); }

private:
    QPointer<QLabel> m_info;
};
