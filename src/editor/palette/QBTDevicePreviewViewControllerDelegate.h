#pragma once

#include "QBTMobileScreenFormat.h"

#include <QString>

class QObject;

// User defaults of the device previews: whether they show (registered true at start-up), and when
// hiding them was explained (seconds since the platform's reference date).
extern const QString kQBTEnableDevicePreviewsKey;         // "QBTEnableDevicePreviews"
extern const QString kQBTDidExplainHideDevicePreviewsKey; // "QBT::didExplainHideDevicePreviews::t"

// What the device preview panel asks of the project window that holds it.
class QBTDevicePreviewViewControllerDelegate {
public:
    virtual ~QBTDevicePreviewViewControllerDelegate() = default;
    // Flips "QBTEnableDevicePreviews" and shows or hides the panel.
    virtual void toggleDevicePreviews(QObject* sender) = 0;
    // A pass of previews ended with `format` rendered last: the edited screen is laid out again for its
    // format in editing when the two differ.
    virtual void fragmentInEditingWasRenderedForPreviews(QBTMobileScreenFormat format) = 0;
    // The edited screen took another format in editing (a double-click on a device); `previous` is the
    // format it had.
    virtual void fragmentScreenFormatInEditingDidChangeFrom(QBTMobileScreenFormat previous) = 0;
};
