#pragma once

#include "EDUICompNodeView.h"

// The plain block of the project map: every node kind's block until its own view lands.
class QBTProjectGraphNodeView : public EDUICompNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTProjectGraphNodeView"
    using EDUICompNodeView::EDUICompNodeView;
    QString viewClassName() const override { return kClassName; }
    // Registers the map's block view classes with the node-graph editor (once is enough; again is harmless).
    static void registerViewClasses();
};
