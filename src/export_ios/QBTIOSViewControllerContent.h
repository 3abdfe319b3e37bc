#pragma once

#include "QBTElementExportHooks.h"
#include "QBTMobileScreenFormat.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <set>

class QBTAppExporter_iOS7;
class QBTClipBaseElement;
class QBTFragment;
class QBTFragmentWriter_iOS7;
class ZWOrderedMap;
struct ZWError;

// What the iOS view controller writer (QBTFragmentWriter_iOS7) asks of the code that describes elements
// and writes the data-bound sections of a controller: the element view descriptions and the data-sheet,
// data-slot, localization and list data-source sections. The writer makes one content writer per run
// (QBTIOSViewControllerContentWriting) and calls it at the fixed points below; everything it answers is
// text or a view description, which the writer places into the controller.

// Per-format tables of one element, keyed by screen format (ascending, so descriptors list formats in
// ascending order).
using QBTLayoutFlowOffsetsByScreenFormat = QMap<QBTMobileScreenFormat, QPointF>;
using QBTAssociatedDataByScreenFormat = QMap<QBTMobileScreenFormat, QVariant>;
using QBTRenderSizesByScreenFormat = QMap<QBTMobileScreenFormat, QSizeF>;

// The result of one layout pass over a screen (QBTFragmentWriter_iOS7::collectLayoutFramesForClips):
// per format, each element's frame in screen pixels, its layout-flow offset, its associated data (only
// elements that returned some) and the screen's layout extent. Elements are keyed by identity.
struct QBTIOSLayoutTables {
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QRectF>> frames;
    QMap<QBTMobileScreenFormat, double> extents;
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QPointF>> flowOffsets;
    QMap<QBTMobileScreenFormat, QHash<const QBTClipBaseElement*, QVariant>> associatedDatas;

    // One element's entries; a format in which the element has no entry is left out.
    QBTLayoutFramesByScreenFormat framesOfClip(const QBTClipBaseElement* clip) const;
    QBTLayoutFlowOffsetsByScreenFormat flowOffsetsOfClip(const QBTClipBaseElement* clip) const;
    QBTAssociatedDataByScreenFormat associatedDatasOfClip(const QBTClipBaseElement* clip) const;
};

// What the writer knows of the controller it writes, handed to every call of the content writer.
struct QBTIOSViewControllerRun {
    QBTFragmentWriter_iOS7* writer = nullptr; // the writer (nested layout overrides, descriptors)
    QBTAppExporter_iOS7* exporter = nullptr;
    QBTFragment* fragment = nullptr;          // the screen written
    QString className;                        // "<base>ViewController"
    QString baseName;                         // the class name up to its first "ViewController"
    bool isStencil = false;
    bool flowIsHorizontal = false;
    bool generatesDataSheetMethods = false;
    QList<QBTMobileScreenFormat> formats;     // the formats laid out, in layout order
    std::shared_ptr<ZWOrderedMap> clipsByVarName;
    const QBTIOSLayoutTables* layout = nullptr; // set once the layout pass ran
    double scale = 0;                         // pixels to points of the default format, after the pass
    bool scrolls = false;                     // known when the sections are written
    bool hasLayoutCode = false;               // repositionElements has element layout code (sections)
};

// The data-bound texts of one controller. Every text is empty when there is nothing to write; each goes
// to one place of the controller, named beside it.
struct QBTIOSViewControllerDataSections {
    // Data-sheet classes the header imports ("{{HEAD_IMPORTS}}"), and classes the implementation imports.
    QStringList headerDataSheetClassImports;
    QStringList implementationClassImports;
    // The header's public declarations, ahead of containerViewController.
    QString publicDeclarations;
    // Private property declarations of the class extension.
    QString privateProperties;
    // The content statements of an auto-expanding screen; the writer indents them in loadView.
    QString loadViewContentCode;
    // Statements of loadView after "self.dataSheetUpdatedElems = …" (indented by four spaces).
    QString loadViewDataCode;
    // Statements put in front of viewWillAppear:'s "[self repositionElements];" (the data-sheet refresh).
    QString willAppearPrefixCode;
    // Statements appended to viewWillAppear: and viewDidDisappear: (unindented).
    QString willAppearCode;
    QString didDisappearCode;
    // Methods: dealloc and data-sheet notification handlers (after loadView); key-value observing,
    // data-slot and localization methods (after the rotation mask); list data sources and delegates (after
    // the custom-tab transitions); data-sheet methods (after the stencil's content size).
    QString deallocAndNotificationMethods;
    QString observingMethods;
    QString listDataSourceMethods;
    QString dataSheetMethods;
    // A stencil's list cell classes: interfaces at the end of the header, implementations after "@end".
    QString cellClassInterfaces;
    QString cellClassImplementations;
};

// One run's content writer. The writer calls, in order: willCollectLayoutFrames, the layout pass,
// didCollectLayoutFrames, then for each element with a variable name makeIOSViewDescForClip and (when a
// description came back) didDescribeClip, then writeDataSections once before it assembles the files.
// The screen's export context is open during the first four, closed during writeDataSections.
class QBTIOSViewControllerContentWriting {
public:
    virtual ~QBTIOSViewControllerContentWriting() = default;
    // Before and after the layout pass (longest data-sheet texts set for the pass and cleared after it).
    virtual void willCollectLayoutFrames(const QBTIOSViewControllerRun& run, const QList<std::shared_ptr<QBTClipBaseElement>>& clips) = 0;
    virtual void didCollectLayoutFrames(const QBTIOSViewControllerRun& run, const QList<std::shared_ptr<QBTClipBaseElement>>& clips) = 0;
    // The element's view description, or nothing to leave it out of the controller. Classes the
    // implementation must import go into `imports`.
    virtual std::optional<QVariantMap> makeIOSViewDescForClip(const QBTIOSViewControllerRun& run,
                                                              const std::shared_ptr<QBTClipBaseElement>& clip,
                                                              const QString& varName, const QString& classNameBase,
                                                              const QBTLayoutFramesByScreenFormat& frames,
                                                              const QBTLayoutFlowOffsetsByScreenFormat& flowOffsets,
                                                              const QBTAssociatedDataByScreenFormat& associatedDatas,
                                                              std::set<QString>* imports) = 0;
    // The data-sheet and localization checks of an element that was described.
    virtual void didDescribeClip(const QBTIOSViewControllerRun& run, const std::shared_ptr<QBTClipBaseElement>& clip,
                                 const QString& varName, const QVariantMap& description) = 0;
    // The data-bound sections of the controller from the descriptions (in element order). False with
    // `error` filled when a section cannot be written (a template that cannot be read).
    virtual bool writeDataSections(const QBTIOSViewControllerRun& run, const QList<QVariantMap>& descriptions,
                                   QBTIOSViewControllerDataSections* sections, ZWError* error) = 0;
};

// Makes one content writer per run; the iOS exporter holds one (QBTAppExporter_iOS7::setViewControllerContentFactory).
class QBTIOSViewControllerContentFactory {
public:
    virtual ~QBTIOSViewControllerContentFactory() = default;
    virtual std::unique_ptr<QBTIOSViewControllerContentWriting> makeViewControllerContentWriter() = 0;
};
