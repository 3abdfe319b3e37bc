#pragma once

#include "QBTWidgetFragment.h"

// The screen of the Android Wear satellite app: the widget base as it is.
class QBTAndroidWearWidgetFragment : public QBTWidgetFragment {
    ZW_OBJECT(QBTAndroidWearWidgetFragment, QBTWidgetFragment)
public:
    explicit QBTAndroidWearWidgetFragment(const QString& name = QString()) : QBTWidgetFragment(name) {}
    static void defineProperties(ZWClassInfo&) {}
};
