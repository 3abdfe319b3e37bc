#pragma once

#include "QBTInterfaceFile.h"

#include <QLabel>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class ZWSegmentedControl;

// What the builders of interface files and the classes loading them share: making a named control at
// its place, and finding an outlet of a loaded view as its class.
namespace QBTInterfaceFileBuilding {

// A new `T` in `parent` named `outlet` (none: unnamed) at `frame`.
template <class T> T* make(QWidget* parent, const char* outlet, const QRect& frame)
{
    auto* widget = new T(parent);
    if (outlet)
        widget->setObjectName(QString::fromLatin1(outlet));
    widget->setGeometry(frame);
    return widget;
}

// A label with `text`.
QLabel* label(QWidget* parent, const QString& text, const QRect& frame, const char* outlet = nullptr);

// A segmented control with one segment per label.
ZWSegmentedControl* segments(QWidget* parent, const char* outlet, const QStringList& labels, const QRect& frame);

// The outlet of a loaded view as a `T`, or null.
template <class T> T* outlet(QWidget* root, const char* name)
{
    return qobject_cast<T*>(QBTInterfaceFile::outlet(root, QString::fromLatin1(name)));
}

} // namespace QBTInterfaceFileBuilding
