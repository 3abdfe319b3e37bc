#pragma once

#include "ZWObject.h"

#include <memory>

class QBTClipContainer;

// The element the canvas is creating, by its container. The creating tool registers the element's undo
// step with this record as the target, so that a creation withdrawn (a cancelled text, a shape drawn
// empty) takes exactly that step off the undo stack.
class QBTCanvasCreationRecord : public ZWObject {
    ZW_OBJECT(QBTCanvasCreationRecord, ZWObject)
public:
    QBTCanvasCreationRecord() = default;
    explicit QBTCanvasCreationRecord(std::shared_ptr<QBTClipContainer> container) : m_container(std::move(container)) {}

    const std::shared_ptr<QBTClipContainer>& container() const { return m_container; }

private:
    std::shared_ptr<QBTClipContainer> m_container;
};
