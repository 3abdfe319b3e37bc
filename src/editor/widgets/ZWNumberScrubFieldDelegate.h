#pragma once

class ZWNumberScrubField;

// What a number scrub field (ZWNumberScrubField) tells its owner when Tab moves the focus from it to
// another scrub field: before the move and after it.
class ZWNumberScrubFieldDelegate {
public:
    virtual ~ZWNumberScrubFieldDelegate() = default;

    virtual void startTabbingBetweenScrubFields(ZWNumberScrubField* field) = 0;
    virtual void endTabbingBetweenScrubFields(ZWNumberScrubField* field) = 0;
};
