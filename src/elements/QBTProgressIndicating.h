#pragma once

// The progress indicator element: whether it blocks the user's input while it runs. An element without
// it does not block.
class QBTProgressIndicating {
public:
    virtual ~QBTProgressIndicating() = default;
    virtual bool blocksUserInput() const = 0;
};
