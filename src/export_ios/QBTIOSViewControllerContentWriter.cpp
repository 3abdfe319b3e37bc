/*
 * Delegates each step of a run's content writing to two helpers. Element descriptions go to a
 * QBTIOSViewDescriptionWriter, built fresh for every element around an adapter over the run's view
 * controller writer. Everything data-bound goes to one QBTIOSDataBindingWriter, created on first
 * use and kept for the rest of the run. The layout hooks set its override texts before the layout
 * pass and clear them after it. didDescribeClip feeds it each described element, and
 * writeDataSections asks it to finish and copies its texts into the controller's section fields.
 */
#include "QBTIOSViewControllerContentWriter.h"

#include "QBTAppExporter_iOS7.h"
#include "QBTClipBaseElement.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_iOS7.h"
#include "QBTIOSDataBindingWriter.h"
#include "QBTIOSViewDescriptionWriter.h"

namespace {

// The view controller writer's descriptors and nested overrides.
class ControllerLayoutDescriptors : public QBTIOSLayoutDescriptorWriting {
public:
    // Borrows the writer without owning it; a null writer only affects nested layout code, which
    // then comes back empty.
    explicit ControllerLayoutDescriptors(QBTFragmentWriter_iOS7* writer) : m_writer(writer) {}

    // Frame-based descriptors need no writer state, so this forwards to the writer's static method
    // and works even when m_writer is null.
    QString writeClipLayoutDescsCode(const QBTLayoutFramesByScreenFormat& frames,
                                     const QMap<QBTMobileScreenFormat, QPointF>& flowOffsets, const QVariantMap& properties,
                                     bool addYOff, bool attachedToTop, bool attachedToBottom,
                                     const QMap<QBTMobileScreenFormat, QSizeF>& renderSizes) override
    {
        return QBTFragmentWriter_iOS7::writeClipLayoutDescsCodeWithFramesByScreenFormat(
            frames, flowOffsets, properties, addYOff, attachedToTop, attachedToBottom, renderSizes);
    }
    QString writeClipLayoutDescsCodeForNestedFragment(const std::shared_ptr<QBTFragment>& nestedFragment,
                                                      const QList<QBTMobileScreenFormat>& formats,
                                                      QBTClipBaseElement& container,
                                                      const QBTLayoutFramesByScreenFormat& containerFrames,
                                                      QBTAppExporter* exporter) override
    {
        // Any missing piece gives an empty string rather than an error, so the element is still
        // described, just without nested layout code.
        if (!m_writer || !nestedFragment || !exporter)
            return QString();
        return m_writer->_writeClipLayoutDescsCodeForNestedFragment(*nestedFragment, formats, container, containerFrames,
                                                                    *exporter);
    }

private:
    // Must outlive the adapter, which lives only for the duration of one makeIOSViewDescForClip
    // call.
    QBTFragmentWriter_iOS7* m_writer;
};

} // namespace

QBTIOSViewControllerContentWriter::QBTIOSViewControllerContentWriter() = default;
QBTIOSViewControllerContentWriter::~QBTIOSViewControllerContentWriter() = default;

// Built from the run of the first call; stencils always get data-sheet methods, whatever
// generatesDataSheetMethods says. Later calls reuse the same writer and their run argument is not
// consulted again.
QBTIOSDataBindingWriter& QBTIOSViewControllerContentWriter::binding(const QBTIOSViewControllerRun& run)
{
    if (!m_binding)
        m_binding = std::make_unique<QBTIOSDataBindingWriter>(run.fragment, run.exporter, run.className, run.isStencil,
                                                              run.generatesDataSheetMethods || run.isStencil);
    return *m_binding;
}

void QBTIOSViewControllerContentWriter::willCollectLayoutFrames(const QBTIOSViewControllerRun& run,
                                                                const QList<std::shared_ptr<QBTClipBaseElement>>& clips)
{
    // Sets the data-sheet texts the layout pass measures with; didCollectLayoutFrames clears them
    // again with the same element list, so both calls must come in that order.
    binding(run).setOverrideTextsForLayout(clips);
}

void QBTIOSViewControllerContentWriter::didCollectLayoutFrames(const QBTIOSViewControllerRun& run,
                                                               const QList<std::shared_ptr<QBTClipBaseElement>>& clips)
{
    binding(run).clearOverrideTextsForLayout(clips);
}

std::optional<QVariantMap> QBTIOSViewControllerContentWriter::makeIOSViewDescForClip(
    const QBTIOSViewControllerRun& run, const std::shared_ptr<QBTClipBaseElement>& clip, const QString& varName,
    const QString& classNameBase, const QBTLayoutFramesByScreenFormat& frames,
    const QBTLayoutFlowOffsetsByScreenFormat& flowOffsets, const QBTAssociatedDataByScreenFormat& associatedDatas,
    std::set<QString>* imports)
{
    // Without an element or an exporter the element is left out of the controller.
    if (!clip || !run.exporter)
        return std::nullopt;
    // The adapter lives on the stack for this call only; the description writer gets it by
    // reference and is itself discarded after one element.
    ControllerLayoutDescriptors layout(run.writer);
    QBTIOSViewDescRequest request;
    request.clip = clip.get();
    request.varName = varName;
    request.classNameBase = classNameBase;
    request.fragment = run.fragment;
    request.layoutFrames = frames;
    request.layoutFlowOffsets = flowOffsets;
    request.associatedDatas = associatedDatas;
    request.exporter = run.exporter;
    request.imports = imports;
    return QBTIOSViewDescriptionWriter(layout).makeIOSViewDescForClip(request);
}

void QBTIOSViewControllerContentWriter::didDescribeClip(const QBTIOSViewControllerRun& run,
                                                        const std::shared_ptr<QBTClipBaseElement>& clip,
                                                        const QString& varName, const QVariantMap& description)
{
    // A null element is ignored, so the binding writer sees elements in the order these calls
    // arrive, which is element order.
    if (clip)
        binding(run).addElement(*clip, varName, description);
}

bool QBTIOSViewControllerContentWriter::writeDataSections(const QBTIOSViewControllerRun& run, const QList<QVariantMap>&,
                                                          QBTIOSViewControllerDataSections* sections, ZWError* error)
{
    // Remembers whether an error was already recorded, so an error that finish itself records can
    // be told apart from an older one.
    const bool hadError = run.exporter && run.exporter->hasRunError();
    const QBTIOSDataBindingSections written = binding(run).finish(run.hasLayoutCode);
    if (written.missingTemplate) {
        // Only a run error that is new since before finish is passed on; otherwise a generic
        // template error is reported. Example: no error before and one after, so the run's error
        // is returned.
        if (run.exporter && run.exporter->hasRunError() && !hadError)
            return ZWError::set(error, run.exporter->runError());
        return ZWError::set(error, kQBTAppExportErrorDomain, kQBTAppExportTemplateError,
                            QStringLiteral("A list cell template could not be read."));
    }
    // A null sections pointer still runs finish and reports success, but copies nothing.
    if (!sections)
        return true;
    // Class names keep the iteration order of the binding writer's collection.
    sections->headerDataSheetClassImports = QStringList(written.headerDataSheetClasses.begin(), written.headerDataSheetClasses.end());
    sections->publicDeclarations = written.publicDeclarations;
    sections->privateProperties = written.privateProperties;
    // Field names differ between the two structs: dynamicContentCode becomes the loadView content,
    // and dataSheetRefreshCode goes in front of viewWillAppear's reposition call.
    sections->loadViewContentCode = written.dynamicContentCode;
    sections->loadViewDataCode = written.loadViewCode;
    sections->willAppearPrefixCode = written.dataSheetRefreshCode;
    sections->willAppearCode = written.willAppearCode;
    sections->didDisappearCode = written.didDisappearCode;
    sections->deallocAndNotificationMethods = written.deallocAndNotificationMethods;
    sections->observingMethods = written.observingMethods;
    sections->listDataSourceMethods = written.listDataSourceMethods;
    sections->dataSheetMethods = written.dataSheetMethods;
    sections->cellClassInterfaces = written.stencilCellInterfaces;
    sections->cellClassImplementations = written.stencilCellImplementations;
    return true;
}

std::unique_ptr<QBTIOSViewControllerContentWriting> QBTIOSViewControllerContentWriterFactory::makeViewControllerContentWriter()
{
    return std::make_unique<QBTIOSViewControllerContentWriter>();
}
