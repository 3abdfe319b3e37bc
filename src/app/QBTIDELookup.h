#pragma once

#include <QString>
#include <optional>

// Finding the development environments installed on the machine. This base finds none.
class QBTIDELookup {
public:
    virtual ~QBTIDELookup();

    // The short version string of the installed Android Zavira; none when it is not installed (or
    // tells no version).
    virtual std::optional<QString> androidZaviraVersion() const { return std::nullopt; }
};
