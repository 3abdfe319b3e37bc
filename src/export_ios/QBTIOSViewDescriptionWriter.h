#pragma once

#include "QBTElementExportHooks.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <set>

class QBTAppExporter;
class QBTClipBaseElement;
class QBTFragment;

// What a view description needs of the view controller writer's layout code: the layout descriptor of
// one element and the layout overrides of a nested block's screen laid out at the block's size.
class QBTIOSLayoutDescriptorWriting {
public:
    virtual ~QBTIOSLayoutDescriptorWriting() = default;
    // The descriptor array literal of an element: frames (screen pixels), flow offsets and properties by
    // format, the screen's render sizes by format.
    virtual QString writeClipLayoutDescsCode(const QBTLayoutFramesByScreenFormat& frames,
                                             const QMap<QBTMobileScreenFormat, QPointF>& flowOffsets,
                                             const QVariantMap& properties, bool addYOff, bool attachedToTop,
                                             bool attachedToBottom,
                                             const QMap<QBTMobileScreenFormat, QSizeF>& renderSizes) = 0;
    // The code that fills "overrides" with the descriptors of the nested screen's elements, laid out in the
    // container's frames for every format of `formats`.
    virtual QString writeClipLayoutDescsCodeForNestedFragment(const std::shared_ptr<QBTFragment>& nestedFragment,
                                                              const QList<QBTMobileScreenFormat>& formats,
                                                              QBTClipBaseElement& container,
                                                              const QBTLayoutFramesByScreenFormat& containerFrames,
                                                              QBTAppExporter* exporter) = 0;
};

// One element to describe, with what the layout pass measured for it. The screen's export context, with
// the variable names of its elements, is the exporter's innermost while the element is described.
struct QBTIOSViewDescRequest {
    QBTClipBaseElement* clip = nullptr;
    QString varName;
    // The controller's class name up to "ViewController".
    QString classNameBase;
    // The screen being written (its default format, render sizes and data-sheet methods are read).
    QBTFragment* fragment = nullptr;
    QBTLayoutFramesByScreenFormat layoutFrames;
    QMap<QBTMobileScreenFormat, QPointF> layoutFlowOffsets;
    QMap<QBTMobileScreenFormat, QVariant> associatedDatas;
    QBTAppExporter* exporter = nullptr;
    // Class names the controller's implementation imports; the element may add to it in its preflight.
    std::set<QString>* imports = nullptr;
};

// The view description of one element of a generated iOS view controller: a dictionary with string keys
// that says how the element's view is created (a nested block, a standard control or a generated view
// class), how it is laid out at run time ("repositionCode") and which code it adds to the controller's
// methods. The element is asked through its export hooks, in the order the hook contracts give
// (QBTIOSElementExportHooks.h).
class QBTIOSViewDescriptionWriter {
public:
    explicit QBTIOSViewDescriptionWriter(QBTIOSLayoutDescriptorWriting& layout) : m_layout(layout) {}

    // The description, or none when the element's generated class could not be written (a warning naming
    // the element is added to the exporter's warnings).
    std::optional<QVariantMap> makeIOSViewDescForClip(const QBTIOSViewDescRequest& request);

    // Code that reads the value at the data path out of the row dictionary `rowDesc` into `value` and its
    // type into `type`: the column is the path's first part (its lower-case form is tried too), the further
    // parts walk a JSON value, which is then made text. Keys go into literals escaped.
    static QString writeDataLinkageBoilerplateWithPath(const QString& path);

    // The formats of the frames, ascending.
    static QList<QBTMobileScreenFormat> formatsOf(const QBTLayoutFramesByScreenFormat& frames);

private:
    QBTIOSLayoutDescriptorWriting& m_layout;
};
