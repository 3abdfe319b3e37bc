#pragma once

#include <QString>

// A block that says in a sentence what it stands for (a service block answers with its plug-in's
// description); the map shows the sentence inside the block.
class QBTProjectNodeDescribing {
public:
    virtual ~QBTProjectNodeDescribing() = default;
    // The sentence; empty when there is nothing to say.
    virtual QString displayDescription() const = 0;
};
