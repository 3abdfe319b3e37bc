#pragma once

// A fixed text whose text fades out at the bottom of its frame.
class QBTTextFadingOut {
public:
    virtual ~QBTTextFadingOut() = default;
    virtual bool fadeOutBottom() const = 0;
};
