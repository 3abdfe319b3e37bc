#pragma once

// The port through which the outside design tool sends designs to the application. This base opens
// nothing.
class QBTDesignTransferPort {
public:
    virtual ~QBTDesignTransferPort();

    virtual void openPort() {}
    virtual void closePort() {}
};
