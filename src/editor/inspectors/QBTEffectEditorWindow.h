#pragma once

#include <functional>
#include <memory>

class GlyvexTree;

// The window of the effect-graph editor as the inspector host uses it: shown or hidden, handed the tree
// to edit, asked for the tree it made and the snapshot it kept before its last change, and telling its
// owner when it changed the effect or is about to close. The project window offers none.
class QBTEffectEditorWindow {
public:
    virtual ~QBTEffectEditorWindow() = default;

    virtual bool isWindowVisible() const = 0;
    virtual void orderOut() = 0;
    // Brings the window to the front as key window.
    virtual void makeKeyAndOrderFront() = 0;

    virtual void setTree(const std::shared_ptr<GlyvexTree>& tree) = 0;
    virtual std::shared_ptr<GlyvexTree> outputTree() const = 0;
    virtual std::shared_ptr<GlyvexTree> undoSnapshot() const = 0;

    // What the editor reports: its effect changed (or a stored effect was loaded), and the window is
    // about to close. Empty handlers: nobody listens.
    struct Handlers {
        std::function<void()> effectChanged;
        std::function<void()> willClose;
    };
    virtual void setHandlers(Handlers handlers) = 0;
};
