#pragma once

#include "QBTEffectEditorWindow.h"

#include <memory>

// The effect-graph editor's window as a test double: shown or hidden by the host, holding the tree it
// was given (its output tree is that tree unless a test sets another) and the handlers the host set, so
// a test can report a changed effect as the editor would.
class FakeEffectEditor : public QBTEffectEditorWindow {
public:
    bool visible = false;
    int fronts = 0;
    bool isWindowVisible() const override { return visible; }
    void orderOut() override { visible = false; }
    void makeKeyAndOrderFront() override
    {
        visible = true;
        ++fronts;
    }
    void setTree(const std::shared_ptr<GlyvexTree>& t) override { tree = t; }
    std::shared_ptr<GlyvexTree> outputTree() const override { return tree; }
    std::shared_ptr<GlyvexTree> undoSnapshot() const override { return snapshot; }
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    std::shared_ptr<GlyvexTree> tree;
    std::shared_ptr<GlyvexTree> snapshot;
    Handlers handlers;
};
