// The scroll view class of a scrolling controller and the layout overrides of nested blocks.

#include "QBTFragmentWriter_iOS7.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTElementExportHooks.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTLayoutRule.h"
#include "QBTNestedLayoutHooks.h"
#include "VivuTiledPatch.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <set>

namespace {

// A missing key reads as false.
bool boolOf(const QVariantMap& description, const QString& key)
{
    return description.value(key).toBool();
}

// A missing key reads as an empty string.
QString textOf(const QVariantMap& description, const QString& key)
{
    return description.value(key).toString();
}

// Writes a generated file through the exporter; false with `error` filled when the exporter could not.
bool writeGeneratedFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                        const ZWObject* projectObject, ZWError* error)
{
    // Success is judged by whether the exporter's list of written files grew during the call, so
    // the outcome is read from the exporter's state before and after.
    const bool hadError = exporter.hasRunError();
    const qsizetype before = exporter.writtenFiles().size();
    exporter.writeSourceCode(text, fileName, projectObject);
    if (exporter.writtenFiles().size() > before)
        return true;
    // A run error is reported for this file only when it appeared during this call. An error that
    // was already present leads to the generic message naming the file instead.
    if (!hadError && exporter.hasRunError())
        return ZWError::set(error, exporter.runError());
    return ZWError::set(error, ZWError(kQBTAppExportErrorDomain, kQBTAppExportSourceFileError,
                                       ZWFormat(QStringLiteral("The file '%@' could not be written."), fileName)));
}

} // namespace

bool QBTFragmentWriter_iOS7::_writeGeneratedFile(QBTAppExporter& exporter, const QString& text, const QString& fileName,
                                                 const ZWObject* projectObject, ZWError* error)
{
    return writeGeneratedFile(exporter, text, fileName, projectObject, error);
}

bool QBTFragmentWriter_iOS7::_writeScrollViewSubclassNamed(const QString& className,
                                                           const QList<QVariantMap>& containedViews,
                                                           bool hasScrollTriggers, QBTAppExporter& exporter,
                                                           ZWError* error)
{
    // Only views in the layout flow get properties, imports and scroll callbacks in the generated
    // class; the other entries of containedViews are not used.
    const QString kInFlow = QStringLiteral("isInLayoutFlow");
    const QString kCustom = QStringLiteral("isCustomClass");
    QList<QVariantMap> inFlow;
    for (const QVariantMap& view : containedViews) {
        if (boolOf(view, kInFlow))
            inFlow.append(view);
    }

    QString header = QStringLiteral("#import <UIKit/UIKit.h>\n");
    // The views' extra imports are gathered in a std::set, so each is written once and in sorted
    // order, after the headers of the views' own custom classes.
    std::set<QString> imports;
    for (const QVariantMap& view : inFlow) {
        if (boolOf(view, kCustom))
            header += ZWFormat(QStringLiteral("#import \"%@.h\"\n"), textOf(view, kQBTAppExportKey_ViewClassName));
        for (const QString& import : view.value(kQBTAppExportKey_ViewObjCImports).toStringList())
            imports.insert(import);
    }
    for (const QString& import : imports)
        header += ZWFormat(QStringLiteral("#import %@\n"), import);
    // The delegate protocol is declared only when there are scroll triggers, which matches the
    // delegate call added to the implementation below.
    if (hasScrollTriggers)
        header += ZWFormat(QStringLiteral("\n@protocol %@Delegate <NSObject>\n@optional\n- (void)scrollView:(UIScrollView "
                                          "*)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds to:(CGRect)newBounds;"
                                          "\n@end\n\n"),
                           className);
    header += ZWFormat(QStringLiteral("\n@interface %@ : UIScrollView\n\n"), className);
    // A view without a class name is declared as id. Property names come from each view's varName,
    // and the implementation reaches the views through their synthesized backing variables
    // (_name).
    for (const QVariantMap& view : inFlow) {
        const QString viewClass = textOf(view, kQBTAppExportKey_ViewClassName);
        if (viewClass.isEmpty())
            header += ZWFormat(QStringLiteral("@property (nonatomic, strong) id %@;\n"), textOf(view, QStringLiteral("varName")));
        else
            header += ZWFormat(QStringLiteral("@property (nonatomic, strong) %@ *%@;\n"), viewClass,
                               textOf(view, QStringLiteral("varName")));
    }
    header += QStringLiteral("\n@end\n");

    QString impl = ZWFormat(QStringLiteral("#import \"%@.h\"\n\n@interface %@ ()\n@end\n\n@implementation %@\n\n"), className,
                            className, className);
    impl += QStringLiteral("- (void)scrollVisibleRectDidChangeTo:(CGRect)newRect from:(CGRect)oldRect\n{\n"
                           "    // Method stub so we get the signature\n}\n");
    // The override reads the bounds before and after the offset change, so both the contained
    // views and the delegate learn the old and new visible areas.
    impl += QStringLiteral("- (void)setContentOffset:(CGPoint)contentOffset\n{\n    CGRect oldBounds = self.bounds;\n"
                           "    [super setContentOffset:contentOffset];\n    CGRect newBounds = self.bounds;\n    \n");
    bool anyCustom = false;
    // Each custom-class view that implements the callback and overlaps the new bounds gets the
    // visible parts before and after, converted into its own coordinates. When the old bounds did
    // not overlap the view, CGRectIntersection yields CGRectNull for the old rect.
    for (const QVariantMap& view : inFlow) {
        if (!boolOf(view, kCustom))
            continue;
        anyCustom = true;
        const QString v = textOf(view, QStringLiteral("varName"));
        impl += ZWFormat(QStringLiteral("    if ([_%@ respondsToSelector:@selector(scrollVisibleRectDidChangeTo:from:)] &&  "
                                        "CGRectIntersectsRect(newBounds, _%@.frame)) {\n"
                                        "        CGRect newRect = CGRectIntersection(newBounds, _%@.frame);\n"
                                        "        CGRect oldRect = CGRectIntersection(oldBounds, _%@.frame);\n"
                                        "        [(id)_%@ scrollVisibleRectDidChangeTo:[_%@ convertRect:newRect fromView:self]\n"
                                        "                           from:[_%@ convertRect:oldRect fromView:self]];\n    }\n"),
                         v, v, v, v, v, v, v);
    }
    if (!anyCustom)
        impl += QStringLiteral("#pragma unused(oldBounds,newBounds)\n");
    if (hasScrollTriggers)
        impl += QStringLiteral("    if ([self.delegate respondsToSelector:@selector(scrollView:contentBoundsDidChangeFrom:to:)]) "
                               "{\n        [(id)self.delegate scrollView:self contentBoundsDidChangeFrom:oldBounds "
                               "to:newBounds];\n    }\n");
    impl += QStringLiteral("}\n\n@end\n");

    // The header is written first. If that fails, && skips the implementation, and `error`
    // describes the header.
    return writeGeneratedFile(exporter, header, className + QStringLiteral(".h"), fragment(), error) &&
           writeGeneratedFile(exporter, impl, className + QStringLiteral(".m"), fragment(), error);
}

QString QBTFragmentWriter_iOS7::_writeClipLayoutDescsCodeForNestedFragment(
    QBTFragment& nestedFragment, const QList<QBTMobileScreenFormat>& formats, QBTClipBaseElement& fragmentContainer,
    const QBTLayoutFramesByScreenFormat& containerLayoutFrames, QBTAppExporter& exporter)
{
    // 1. The exportable elements of the nested screen, in layer order.
    QList<QBTClipBaseElementPtr> clips;
    // objects holds the same elements as clips, typed as ZWObjectPtr for _assignVarNamesToClips.
    QList<ZWObjectPtr> objects;
    // A screen without a tiled patch yields no elements, so the result is only the declaration of
    // an empty overrides dictionary.
    if (const std::shared_ptr<VivuTiledPatch> patch = nestedFragment.tiledPatch()) {
        for (const auto& layer : patch->layers()) {
            auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(layer);
            if (clip && QBTElementExportWriter(*clip, &exporter)->shouldExportWithExporter(&exporter)) {
                clips.append(clip);
                objects.append(clip);
            }
        }
    }

    // 2. Laid out with the longest texts of the container's sheet, cleared again on every path.
    QList<std::shared_ptr<QBTLayoutTextOverrideHook>> overridden;
    // When the container is fed by a data sheet, each element with a text-override hook is laid
    // out with the longest value of the sheet column named after the element. The frames then fit
    // the largest text the sheet can place there.
    if (auto* sourcing = dynamic_cast<QBTDataSheetSourcing*>(&fragmentContainer)) {
        if (const std::shared_ptr<QBTDataSheetNode> sheet = sourcing->sourceDataSheet()) {
            for (const QBTClipBaseElementPtr& clip : clips) {
                if (const auto hook =
                        (clip ? QBTExportWriterFor<QBTLayoutTextOverrideHook>(*clip, &exporter) : nullptr)) {
                    overridden.append(hook);
                    hook->setOverrideTextForLayout(sheet->longestTextValueForColumnNamed(clip->name()));
                }
            }
        }
    }
    // Resets every hook set above; this runs after layout on the normal path and again in the
    // catch block.
    const auto clearTexts = [&] {
        for (const std::shared_ptr<QBTLayoutTextOverrideHook>& hook : overridden)
            hook->setOverrideTextForLayout(QString());
    };

    // 3. Names and the nested screen's context.
    const std::shared_ptr<ZWOrderedMap> varNames = _assignVarNamesToClips(objects, fragment(), exporter);
    const ZWObjectPtr contextObject = nestedFragment.shared_from_this();
    exporter.enterContentsExportForProjectObject(contextObject, varNames);

    QString code;
    try {
        // 4. The layout at the container's size.
        const QBTIOSLayoutTables tables = collectLayoutFramesForClips(clips, *varNames, formats, nestedFragment,
                                                                      &fragmentContainer, &containerLayoutFrames, exporter);
        // 5. The render sizes at the container's size.
        QBTRenderSizesByScreenFormat renderSizes;
        // collectLayoutFramesForClips clears the override size when it restores the screen. The
        // override is therefore applied again for each format to read render sizes at the
        // container's size, then cleared.
        auto* sizing = dynamic_cast<QBTNestedFragmentContentSizing*>(&fragmentContainer);
        for (const QBTMobileScreenFormat format : formats) {
            if (sizing)
                sizing->applyOverrideContentSizeToFragment(nestedFragment, containerLayoutFrames.value(format).size(), format);
            renderSizes.insert(format, nestedFragment.renderSizeForFormat(format)
                                           .value_or(QBTMobileScreenFormatResolutionInPixels(format)));
        }
        if (auto* overriding = dynamic_cast<QBTStencilContentSizing*>(&nestedFragment))
            overriding->setOverrideContentSizeInPoints(QSizeF());
        clearTexts();
        // Emptying the list after clearing means the catch block does not reset the hooks a second
        // time.
        overridden.clear();

        // 6. and 7. The overrides of every named element.
        code = QStringLiteral("NSMutableDictionary *overrides = [NSMutableDictionary dictionary];\n\n");
        for (const QBTClipBaseElementPtr& clip : clips) {
            // Elements the exporter wrote no variable for get no entry in the overrides.
            if (exporter.varNameForWrittenClip(clip.get()).isNull())
                continue;
            const QBTLayoutFramesByScreenFormat frames = tables.framesOfClip(clip.get());
            const QBTAssociatedDataByScreenFormat datas = tables.associatedDatasOfClip(clip.get());
            // Properties are computed only for the formats in which this element has a frame.
            const QVariantMap properties = layoutPropertiesForClip(*clip, frames.keys(), &exporter);
            QBTLayoutRulePtr top = clip->priorityRuleForEdge(3);
            const QBTLayoutRulePtr bottom = clip->priorityRuleForEdge(4);
            // An element with neither a top nor a bottom rule gets a made-up edge-3 rule, so its
            // descriptors carry a real y. The rule's constrainer is set from whether the element
            // follows the layout flow.
            if (!top && !bottom) {
                top = QBTLayoutRule::layoutRuleForEdge(3);
                top->setConstrainer(clip->followsLayoutFlow() ? 1 : 0);
            }
            // No yOff is added for nested screens. The top and bottom flags decide whether y and
            // bottomEdgeOffset are written.
            const QString descs = writeClipLayoutDescsCodeWithFramesByScreenFormat(
                frames, tables.flowOffsetsOfClip(clip.get()), properties, false, top != nullptr, bottom != nullptr,
                renderSizes);
            QString associated;
            if (!datas.isEmpty())
                associated = QStringLiteral("@\"associatedData\": ") + writeAssociatedDataArrayCode(datas, 6) +
                             QStringLiteral("\n");
            const QString name = QBTAppExporter::escapeStringForSourceCode(clip->name());
            // Each element's entry is stored under its escaped name in the generated overrides
            // dictionary. The entry holds the layout descriptors and the optional associated data,
            // indented to fit.
            code += ZWFormat(QStringLiteral("[overrides setObject:@{ @\"layoutDescs\": %@,\n%@} forKey:@\"%@\"];\n\n"),
                             VivuIndentedString(descs, 4), VivuIndentedString(associated, 4), name);

            // 8. A nested block inside: its own map, stored in this one.
            if (const auto* nesting = dynamic_cast<const QBTNestedFragmentHolding*>(clip.get())) {
                if (const std::shared_ptr<QBTFragment> inner = nesting->nestedFragment()) {
                    const QString innerCode =
                        _writeClipLayoutDescsCodeForNestedFragment(*inner, formats, *clip, frames, exporter);
                    code += ZWFormat(QStringLiteral("{\n    const NSMutableDictionary *containerOverrides = overrides;\n    \n"
                                                    "%@    [containerOverrides setObject:overrides "
                                                    "forKey:@\"%@_contentOverrides\"];\n}\n\n"),
                                     VivuIndentedString(innerCode, 4), name);
                }
            }
        }
    } catch (...) {
        // Hooks are reset and the context is exited before rethrowing. A recursive call that fails
        // has already exited its own context.
        clearTexts();
        exporter.exitContentsExportForProjectObject(contextObject);
        throw;
    }
    exporter.exitContentsExportForProjectObject(contextObject);
    return code;
}
