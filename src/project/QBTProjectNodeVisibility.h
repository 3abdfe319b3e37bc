#pragma once

// A project node that can keep itself off the project map: a node that answers true has no block
// shown (service blocks answer it; nodes without it are always shown).
class QBTProjectNodeVisibility {
public:
    virtual ~QBTProjectNodeVisibility() = default;
    virtual bool hiddenFromUser() const = 0;
};
