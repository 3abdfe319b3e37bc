#pragma once

#include "QBTFragmentWriter.h"
#include "QBTIOSViewControllerContent.h"
#include "QBTScreenExportServices.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QBTAppExporter;
class QBTAppExporter_iOS7;
class QBTClipBaseElement;
class QBTFragment;
class ZWOrderedMap;

// The iOS screen writer: one screen becomes one UIViewController subclass (header and implementation)
// that builds its views in code, places every element at run time from per-format layout descriptors,
// flows the elements of the layout flow one after another and scrolls when its content is longer than
// the screen. Element descriptions and the data-bound sections come from a content writer
// (QBTIOSViewControllerContentWriting); without one the controller is written without elements.
//
// Files are written through the exporter's writeSourceCode; a template that cannot be read or a file that
// cannot be written makes exportClips answer false with the error. The layout pass always leaves the
// screen in its default format with no override size, also when an element throws.
//
// The writer's parts: QBTFragmentWriter_iOS7.cpp (the run and the controller's texts),
// QBTFragmentWriter_iOS7Layout.cpp (layout pass and descriptors), QBTFragmentWriter_iOS7ScrollView.cpp
// (scroll view class and the layout overrides of nested blocks).
class QBTFragmentWriter_iOS7 : public QBTFragmentWriter, public QBTIOSViewControllerWriting {
    ZW_OBJECT(QBTFragmentWriter_iOS7, QBTFragmentWriter)
public:
    explicit QBTFragmentWriter_iOS7(std::unique_ptr<QBTIOSViewControllerContentWriting> content = nullptr);
    ~QBTFragmentWriter_iOS7() override;

    // --- QBTIOSViewControllerWriting
    void setFragment(TBNNode* fragment) override { QBTFragmentWriter::setFragment(fragment); }
    // `exporter` must be the iOS exporter (else false with kQBTAppExportScreenServiceError) and the
    // writer's fragment a screen.
    bool exportClips(const QList<QBTClipBaseElementPtr>& clips, const QString& className,
                     const std::optional<QVariantMap>& associatedData, bool isMultipage, QBTAppExporter* exporter,
                     ZWError* error) override;

    // --- layout frames and descriptors (QBTFragmentWriter_iOS7Layout.cpp)

    // Device pixels per point as a scale from screen pixels to points: 1 for desktop formats (0x3000 to
    // 0x4000), 1/3 for the formats 19, 20, 23 and 24, 1/2 for every other.
    static double _fragmentPatchPixelsToDeviceScaleForScreenFormat(QBTMobileScreenFormat format);
    // The formats an app lays out, from its orientation and tablet support: portrait 4, 6, 18, 20, 24 (16
    // with tablets), then landscape 3, 5, 17, 19, 23 (15 with tablets).
    static QList<QBTMobileScreenFormat> iosFormatsForLayouts(bool portrait, bool landscape, bool tablets);
    // Lays the screen out in every format and collects the elements' frames, flow offsets and associated
    // data with the screen's extents. Only elements that have a variable name in `clipsByVarName` are
    // collected. With a container (the nesting element) and its frames, the container gives the screen its
    // size in each format first. The screen is always put back: default format, no override size, the
    // exporter's scale that of the default format; a thrown exception passes on after that.
    static QBTIOSLayoutTables collectLayoutFramesForClips(const QList<QBTClipBaseElementPtr>& clips,
                                                          const ZWOrderedMap& clipsByVarName,
                                                          const QList<QBTMobileScreenFormat>& formats,
                                                          QBTFragment& fragment, QBTClipBaseElement* fragmentContainer,
                                                          const QBTLayoutFramesByScreenFormat* containerLayoutFrames,
                                                          QBTAppExporter& exporter);
    // One element's layout descriptor: an Objective-C array literal with an entry per format of `frames`,
    // in ascending format order. `properties`: "offsetToHorizontalKeylineT"/"…B" map the format (as its
    // decimal text) to a number; other values are booleans, numbers or texts.
    static QString writeClipLayoutDescsCodeWithFramesByScreenFormat(const QBTLayoutFramesByScreenFormat& frames,
                                                                   const QBTLayoutFlowOffsetsByScreenFormat& offsets,
                                                                   const QVariantMap& properties, bool addYOff,
                                                                   bool attachedToTop, bool attachedToBottom,
                                                                   const QBTRenderSizesByScreenFormat& renderSizes);
    // The layout properties of an element for a descriptor: "inFlow" and "floats" (YES when it follows the
    // flow, without and with contributing), "fitHeightToContent", and the keyline offsets of a top or bottom
    // rule constrained by a screen guide (elements outside the flow) for each format of `formats`.
    static QVariantMap layoutPropertiesForClip(const QBTClipBaseElement& clip,
                                               const QList<QBTMobileScreenFormat>& formats,
                                               QBTAppExporter* exporter);
    // The associated data of an element as an array literal ("@[\n", one "  @[@<format>, @{ … }],\n" per
    // format that has data, "]"), with `indent` spaces before every entry line; keys and texts escaped.
    static QString writeAssociatedDataArrayCode(const QBTAssociatedDataByScreenFormat& associatedDatas,
                                                qint64 indent);
    // The screen's render sizes per format: renderSizeForFormat, else the format's resolution.
    static QBTRenderSizesByScreenFormat renderSizesOfFragment(const QBTFragment& fragment,
                                                             const QList<QBTMobileScreenFormat>& formats);

    // --- scroll view class and nested layout overrides (QBTFragmentWriter_iOS7ScrollView.cpp)

    // Writes "<className>.h" and "<className>.m": a UIScrollView subclass holding the views of the layout
    // flow that tells custom views which part of them became visible and, with scroll triggers, its
    // delegate that its content bounds changed. False with `error` filled when a file cannot be written.
    bool _writeScrollViewSubclassNamed(const QString& className, const QList<QVariantMap>& containedViews,
                                       bool hasScrollTriggers, QBTAppExporter& exporter, ZWError* error);
    // Code that builds the layout overrides ("overrides") for the elements of a nested block's screen laid
    // out at the container's size in every format, with the overrides of nested blocks inside it under
    // "<name>_contentOverrides", to any depth.
    QString _writeClipLayoutDescsCodeForNestedFragment(QBTFragment& nestedFragment,
                                                      const QList<QBTMobileScreenFormat>& formats,
                                                      QBTClipBaseElement& fragmentContainer,
                                                      const QBTLayoutFramesByScreenFormat& containerLayoutFrames,
                                                      QBTAppExporter& exporter);

    // Writes a generated source file through the exporter; false with `error` filled (the run's error, or
    // kQBTAppExportSourceFileError) when the file was not written.
    static bool _writeGeneratedFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                                    const ZWObject* projectObject, ZWError* error);

private:
    std::unique_ptr<QBTIOSViewControllerContentWriting> m_content;
};
