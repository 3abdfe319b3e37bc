/*
 * Measures where a screen's elements sit in each Android screen format and turns the measurements
 * into Java statements that build LayoutDesc objects. collectLayoutFramesForClips lays the screen
 * out once per format and records each named element's frame, flow offset and associated data,
 * plus the screen's layout extent. FramePassScope wraps those passes: it tells elements when the
 * passes start and end, and it restores the default format afterwards. writeClipLayoutDescsCode
 * prints one descriptor line per format. writeClipLayoutDescsCodeForNestedFragment uses both for a
 * stencil shown inside a container. Before measuring, it sets text overrides and the exporter's
 * contents context, and it recurses into nested blocks; guard objects undo those settings when it
 * returns.
 */
#include "QBTFragmentWriter_Android.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTExportWriter.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTLayoutRule.h"
#include "QBTNestedLayoutHooks.h"
#include "VivuNumberFormatting.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QSet>

namespace {

// Edge keys passed to priorityRuleForEdge to tell whether an element is attached to the top or the
// bottom.
constexpr quint64 kTopEdge = 3;
constexpr quint64 kBottomEdge = 4;

// Puts the screen back as the editor shows it when a collection pass ends, however it ends: the stencil's
// override size ended, the default format applied and laid out, and every element told that the passes
// are over.
class FramePassScope {
public:
    // Elements are told that the passes begin in list order, before any format is applied, so they
    // can get ready before the first layout.
    FramePassScope(QBTFragment& fragment, QList<QBTClipBaseElement*> clips, QBTAppExporter& exporter)
        : m_fragment(fragment), m_clips(std::move(clips)), m_exporter(exporter)
    {
        for (QBTClipBaseElement* clip : m_clips)
            QBTElementExportWriter(*clip, &m_exporter)->enterLayoutFramePassForExporter(&m_exporter);
    }
    // Layout is restored before the exit calls, and each step catches its own exception: a
    // destructor must not throw, and one element's failure must not stop the others from being
    // told.
    ~FramePassScope()
    {
        try {
            // Only screens that implement QBTStencilContentSizing carry an override size; an empty
            // QSizeF clears it.
            if (auto* sizing = dynamic_cast<QBTStencilContentSizing*>(&m_fragment))
                sizing->setOverrideContentSizeInPoints(QSizeF());
            QBTFragmentWriter_Android::layOutScreenForFormat(m_fragment, m_fragment.defaultScreenFormat());
        } catch (...) {
            ZWLog(QStringLiteral("** screen '%@': the layout could not be put back after the export"), m_fragment.name());
        }
        for (QBTClipBaseElement* clip : m_clips) {
            try {
                QBTElementExportWriter(*clip, &m_exporter)->exitLayoutFramePassForExporter(&m_exporter);
            } catch (...) {
                ZWLog(QStringLiteral("** element '%@': the end of its layout passes failed"), clip->name());
            }
        }
    }
    FramePassScope(const FramePassScope&) = delete;
    FramePassScope& operator=(const FramePassScope&) = delete;

private:
    QBTFragment& m_fragment;
    QList<QBTClipBaseElement*> m_clips;
    QBTAppExporter& m_exporter;
};

// Callers append 'f' to the result to make a Java float literal.
QString coord(double value)
{
    return VivuStringFromKMFloatDisplayCoord(value);
}

// Does nothing when there is no container or no container frames. Otherwise a container that
// implements QBTNestedFragmentContentSizing gives the stencil the size of its own frame in
// `format`.
void applyContainerSize(QBTClipBaseElement* container, const QBTLayoutFramesByScreenFormat& containerFrames,
                        QBTFragment& fragment, QBTMobileScreenFormat format)
{
    if (!container || containerFrames.isEmpty())
        return;
    if (auto* sizing = dynamic_cast<QBTNestedFragmentContentSizing*>(container))
        sizing->applyOverrideContentSizeToFragment(fragment, containerFrames.value(format).size(), format);
}

} // namespace

// The canvas size is read before and after applyScreenFormat. An explicit layout runs only when
// the size did not change, because a changed size is expected to relayout the screen through
// applyScreenFormat. For example, going from one format to another with the same canvas size still
// runs performClipLayoutForFormat. Without a tiled patch, no explicit layout runs.
void QBTFragmentWriter_Android::layOutScreenForFormat(QBTFragment& fragment, QBTMobileScreenFormat format)
{
    const std::shared_ptr<VivuTiledPatch> patch = fragment.tiledPatch();
    const QSizeF before = patch ? patch->canvasSize() : QSizeF();
    fragment.applyScreenFormat(format);
    // A screen already at the format's size is laid out all the same: what it shows may come from another
    // format of that size or from before the export.
    if (patch && patch->canvasSize() == before)
        fragment.performClipLayoutForFormat(format);
}

QBTAndroidLayoutFrames QBTFragmentWriter_Android::collectLayoutFramesForClips(
    const QList<QBTClipBaseElementPtr>& clips, const ZWOrderedMap& clipsByVarName,
    const QList<QBTMobileScreenFormat>& formats, QBTFragment& fragment, QBTClipBaseElement* fragmentContainer,
    const QBTLayoutFramesByScreenFormat& containerLayoutFrames, QBTAppExporter& exporter)
{
    // Only elements reachable through the variable-name map count as named; entries that are not
    // QBTClipBaseElement are ignored.
    QSet<const QBTClipBaseElement*> named;
    for (const QString& varName : clipsByVarName.allKeys())
        if (const auto clip = ZWObjectFromVariant<QBTClipBaseElement>(clipsByVarName.valueForKey(varName)))
            named.insert(clip.get());
    // Keeps the order of `clips` and drops nulls, unnamed elements and duplicates, so each element
    // is measured once per format.
    QList<QBTClipBaseElement*> measured;
    for (const QBTClipBaseElementPtr& clip : clips)
        if (clip && named.contains(clip.get()) && !measured.contains(clip.get()))
            measured.append(clip.get());

    QBTAndroidLayoutFrames result;
    // Created before the loop, so its destructor restores the screen on return and also when a
    // layout or an element throws.
    FramePassScope scope(fragment, measured, exporter);
    for (const QBTMobileScreenFormat format : formats) {
        // The container's size must be applied before the layout, or the stencil would be measured
        // at the size it had for the previous format.
        applyContainerSize(fragmentContainer, containerLayoutFrames, fragment, format);
        layOutScreenForFormat(fragment, format);
        for (QBTClipBaseElement* clip : measured) {
            QVariant associatedData;
            // The associated data is recorded only when the element's export writer filled it.
            result.frames[format].insert(
                clip, QBTElementExportWriter(*clip, &exporter)->layoutFrameForExporter(&exporter, &associatedData));
            result.flowOffsets[format].insert(clip, clip->layoutFlowOffset());
            if (associatedData.isValid())
                result.associatedDatas[format].insert(clip, associatedData);
        }
        // Read after the layout of this format, so the extent matches that format's frames.
        result.extents.insert(format, fragment.computedLayoutExtent());
    }
    return result;
}

// A format missing from `frames` or from the render sizes gets the map's default value, so it
// still gets a line.
QString QBTFragmentWriter_Android::writeClipLayoutDescsCode(const QBTLayoutFramesByScreenFormat& frames,
                                                            const QBTAndroidLayoutDescProperties& properties,
                                                            const QList<QBTMobileScreenFormat>& formats,
                                                            const QString& arrayVarName)
{
    QString code;
    for (const QBTMobileScreenFormat format : formats) {
        const QRectF frame = frames.value(format);
        const QSizeF renderSize = properties.fragmentRenderSizesByScreenFormat.value(format);
        const QSizeF resolution = QBTMobileScreenFormatResolutionInPixels(format);
        // Top is the frame's y offset. Bottom is the distance from the frame's bottom edge to the
        // bottom of the render canvas. For example, with a canvas height of 640 and a frame at y
        // 500 with height 40, bottom is coord(100) followed by 'f'. A side that is not attached is
        // written as LayoutDesc.NO_VALUE.
        const QString top = properties.attachedToTop ? coord(frame.y()) + QLatin1Char('f')
                                                     : QStringLiteral("LayoutDesc.NO_VALUE");
        const QString bottom = properties.attachedToBottom
                                   ? coord(renderSize.height() - frame.y() - frame.height()) + QLatin1Char('f')
                                   : QStringLiteral("LayoutDesc.NO_VALUE");
        // The format goes in as its integer value; the trailing comment gives the format's pixel
        // resolution.
        code += ZWFormat(QStringLiteral("%@.add(new LayoutDesc(%ld, %@f, %@, %@, %@f, %@f));  // %ld*%ld px\n"),
                         arrayVarName, qint64(format), coord(frame.x()), top, bottom, coord(frame.width()),
                         coord(frame.height()), qint64(resolution.width()), qint64(resolution.height()));
    }
    return code;
}

QString QBTFragmentWriter_Android::writeClipLayoutDescsCodeForNestedFragment(
    QBTFragment& stencil, const QList<QBTMobileScreenFormat>& formats, QBTClipBaseElement& fragmentContainer,
    const QBTLayoutFramesByScreenFormat& containerLayoutFrames, QBTAppExporter& exporter)
{
    // 1. the stencil's exported elements
    QList<QBTClipBaseElementPtr> clips;
    // Candidates are the stencil's tiled-patch layers that are elements and that their export
    // writer says to export; without a patch, no descriptors are written.
    if (const std::shared_ptr<VivuTiledPatch> patch = stencil.tiledPatch())
        for (const VivuLayerPtr& layer : patch->layers())
            if (auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(layer))
                if (QBTElementExportWriter(*clip, &exporter)->shouldExportWithExporter(&exporter))
                    clips.append(clip);

    // 2. texts measured with the longest value the container's sheet brings
    QList<std::shared_ptr<QBTLayoutTextOverrideHook>> overridden;
    // Only a container that sources a data sheet triggers overrides. Each element with a
    // text-override hook is measured with the longest value of the sheet column named after it, so
    // its frames fit the longest row.
    const auto* sourcing = dynamic_cast<const QBTDataSheetSourcing*>(&fragmentContainer);
    const std::shared_ptr<QBTDataSheetNode> sheet = sourcing ? sourcing->sourceDataSheet() : nullptr;
    if (sheet)
        for (const QBTClipBaseElementPtr& clip : clips)
            if (const auto hook = (clip ? QBTExportWriterFor<QBTLayoutTextOverrideHook>(*clip, &exporter) : nullptr)) {
                hook->setOverrideTextForLayout(sheet->longestTextValueForColumnNamed(clip->name()));
                overridden.append(hook);
            }
    // Clears every override when the function exits, normally or by exception, and swallows
    // failures because it runs in a destructor.
    struct TextReset {
        QList<std::shared_ptr<QBTLayoutTextOverrideHook>>& hooks;
        ~TextReset()
        {
            for (const auto& hook : hooks)
                try {
                    hook->setOverrideTextForLayout(QString());
                } catch (...) {
                }
        }
    } textReset{overridden};

    // 3. names and context of the stencil
    QList<ZWObjectPtr> objects;
    for (const QBTClipBaseElementPtr& clip : clips)
        objects.append(clip);
    // Elements that get no variable name are measured nowhere and are skipped at the descriptor
    // step.
    const std::shared_ptr<ZWOrderedMap> varNames = _assignVarNamesToClips(objects, &stencil, exporter);
    QHash<const QBTClipBaseElement*, QString> varNameOf;
    for (const QString& varName : varNames->allKeys())
        if (const auto clip = ZWObjectFromVariant<QBTClipBaseElement>(varNames->valueForKey(varName)))
            varNameOf.insert(clip.get(), varName);
    const ZWObjectPtr stencilObject = stencil.shared_from_this();
    // The context is entered before the frames are collected, so the element writers measure
    // inside the stencil's context; ContextReset leaves it on any exit.
    exporter.enterContentsExportForProjectObject(stencilObject, varNames);
    struct ContextReset {
        QBTAppExporter& exporter;
        ZWObjectPtr object;
        ~ContextReset() { exporter.exitContentsExportForProjectObject(object); }
    } contextReset{exporter, stencilObject};

    // 4. frames
    const QBTAndroidLayoutFrames frames = collectLayoutFramesForClips(clips, *varNames, formats, stencil,
                                                                      &fragmentContainer, containerLayoutFrames, exporter);

    // 5. render sizes
    QMap<QBTMobileScreenFormat, QSizeF> renderSizes;
    for (const QBTMobileScreenFormat format : formats) {
        applyContainerSize(&fragmentContainer, containerLayoutFrames, stencil, format);
        // Uses the stencil's own render size when it has one, or else the format's pixel
        // resolution, after applying the container's size for that format.
        renderSizes.insert(format, stencil.renderSizeForFormat(format).value_or(QBTMobileScreenFormatResolutionInPixels(format)));
    }
    // Clears the override size that the loop above may have left on the stencil.
    if (auto* sizing = dynamic_cast<QBTStencilContentSizing*>(&stencil))
        sizing->setOverrideContentSizeInPoints(QSizeF());

    // 6., 7. descriptors of each element, nested blocks inside
    QString code;
    for (const QBTClipBaseElementPtr& clip : clips) {
        const QString varName = varNameOf.value(clip.get());
        if (varName.isEmpty())
            continue;
        // Only formats in which this element was measured are kept, and only those keys are
        // written, so an unmeasured format gets no line.
        QBTLayoutFramesByScreenFormat clipFrames;
        for (auto it = frames.frames.cbegin(); it != frames.frames.cend(); ++it)
            if (it.value().contains(clip.get()))
                clipFrames.insert(it.key(), it.value().value(clip.get()));
        QBTAndroidLayoutDescProperties properties;
        // An element counts as attached to an edge when it has a priority rule for that edge.
        properties.attachedToTop = clip->priorityRuleForEdge(kTopEdge) != nullptr;
        properties.attachedToBottom = clip->priorityRuleForEdge(kBottomEdge) != nullptr;
        properties.fragmentRenderSizesByScreenFormat = renderSizes;
        if (!code.isEmpty())
            code += QLatin1Char('\n');
        // The element's name is sanitized for source code and escaped as a Java string; it is the
        // key in `overrides`.
        const QString name = QBTJavaStringLiteralText(QBTAppExporter::sanitizeNameForSourceCode(clip->name()));
        code += QStringLiteral("elementDesc = new HashMap();\nlayoutDescs = new ArrayList<LayoutDesc>();\n");
        code += writeClipLayoutDescsCode(clipFrames, properties, clipFrames.keys(), QStringLiteral("layoutDescs"));
        code += QStringLiteral("elementDesc.put(\"layoutDescs\", layoutDescs);\n");
        code += ZWFormat(QStringLiteral("overrides.put(\"%@\", elementDesc);\n"), name);

        // The inner stencil's statements go in a Java block that swaps in a fresh `overrides`,
        // stores it under "<name>_contentOverrides" in the outer map and then restores the outer
        // map. This element's frames act as the container frames for the inner pass. Recursion
        // stops when a block holds the stencil being written.
        if (isNestedBlock(*clip)) {
            const auto* holder = dynamic_cast<const QBTNestedFragmentHolding*>(clip.get());
            const std::shared_ptr<QBTFragment> inner = holder ? holder->nestedFragment() : nullptr;
            if (inner && inner.get() != &stencil) {
                const QString innerCode =
                    writeClipLayoutDescsCodeForNestedFragment(*inner, formats, *clip, clipFrames, exporter);
                code += ZWFormat(QStringLiteral("{\n"
                                                "    final HashMap containerOverrides = overrides;\n"
                                                "    overrides = new HashMap();\n"
                                                "\n"
                                                "%@"
                                                "\n"
                                                "    containerOverrides.put(\"%@_contentOverrides\", overrides);\n"
                                                "    overrides = containerOverrides;\n"
                                                "}\n"
                                                "\n"),
                                 VivuIndentedString(innerCode, 4), name);
            }
        }
    }
    return code;
}

// Compares by class name, so lists, grids and other subclasses count as nested blocks.
bool QBTFragmentWriter_Android::isNestedBlock(const QBTClipBaseElement& clip)
{
    return clip.classInfo().isSubclassOf(QStringLiteral("QBTNestingContainerClip"));
}
