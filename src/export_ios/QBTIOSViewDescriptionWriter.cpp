/*
 * Builds the view description of one element for an iOS view controller: a QVariantMap whose keys
 * the controller and data-binding writers read, such as view class, init code, run-time layout
 * code and data-slot and data-sheet code. makeIOSViewDescForClip walks fixed steps: identity, edge
 * rules, default-format frame, parent box, layout flow, class name and preflight, then one of two
 * export paths (a holder of a nested screen, or a standard control or generated custom class),
 * then run-time layout and the code for shadows, touches, data sheets, data slots, saving, modules
 * and triggers. The element's export writer answers optional hooks found by dynamic cast, and a
 * hook it lacks adds nothing. Texts gathered on the way sit in ElementTexts and are filed into the
 * description only at the end.
 */
#include "QBTIOSViewDescriptionWriter.h"

#include "QBTAppExporter.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTClipContainerTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTColorConversionCode.h"
#include "QBTColorable.h"
#include "QBTCustomViewClassNames.h"
#include "QBTDataSheetNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTFragmentWriter_iOS7.h"
#include "QBTGraphicClip.h"
#include "QBTIOSElementExportHooks.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTImageClip.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTNestedLayoutHooks.h"
#include "QBTPatternClip.h"
#include "QBTScaledShadow.h"
#include "VivuNumberFormatting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <cmath>

namespace {

// Edge numbers handed to priorityRuleForEdge.
enum : quint64 { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 3, kEdgeBottom = 4 };

// Escapes text that is placed inside a string literal of the generated Objective-C code.
QString esc(const QString& text)
{
    return QBTAppExporter::escapeStringForSourceCode(text);
}

// Makes an element name fit inside a generated line comment.
QString comment(const QString& text)
{
    return QBTCommentSafeString(text);
}

// An export hook of the element's writer, or none when it does not answer it.
template <class Hook> std::shared_ptr<Hook> hookOf(const std::shared_ptr<QBTClipBaseElementExport>& writer)
{
    // A null result means the writer does not implement that hook; every caller tests it before
    // use.
    return std::dynamic_pointer_cast<Hook>(writer);
}

// What a later element kind tells of itself (QBTFragmentNeighbours.h, QBTIOSViewDescriptionNeighbours.h),
// or none.
template <class Fact> Fact* factOf(QBTClipBaseElement& clip)
{
    // A null result means the element's class does not carry that fact.
    return dynamic_cast<Fact*>(&clip);
}

// True when the rule's offset from its constrainer is the same in every format: either there is no
// override object, or it overrides no format.
bool ruleHasNoFormatOverrides(const QBTLayoutRulePtr& rule)
{
    const QBTScreenFormatPropertyOverridePtr override = rule->pointOffsetFromConstrainerOverride();
    return !override || override->overriddenScreenFormats().isEmpty();
}

// A pattern stretched over the whole screen: every edge pinned to the screen (the top to the flow when the
// element is in it) with one offset for every format.
bool fillsScreen(const QBTLayoutRulePtr& left, const QBTLayoutRulePtr& right, const QBTLayoutRulePtr& top,
                 const QBTLayoutRulePtr& bottom, bool inFlow)
{
    // An edge counts only when its rule exists, is pinned as required and has no per-format
    // offset. Example: left, top and right pinned to the screen without overrides, but the bottom
    // pinned elsewhere, count 3, so the result is false.
    auto counted = [](const QBTLayoutRulePtr& rule, bool pinned) { return rule && pinned && ruleHasNoFormatOverrides(rule); };
    int edges = 0;
    edges += counted(left, left && left->constrainer() == QBTLayoutConstrainerScreen);
    edges += counted(top, top && ((top->constrainer() == QBTLayoutConstrainerScreen && !inFlow) ||
                                  (top->constrainer() == QBTLayoutConstrainerLayoutFlow && inFlow)));
    edges += counted(right, right && right->constrainer() == QBTLayoutConstrainerScreen);
    edges += counted(bottom, bottom && bottom->constrainer() == QBTLayoutConstrainerScreen && !inFlow);
    return edges == 4;
}

// The element's own shadow, when its kind has one.
bool elementShadowOf(QBTClipBaseElement& clip, quint64* type, std::shared_ptr<QBTShadow>* shadow)
{
    // The shared shadow interface is tried first, then three concrete element classes; the first
    // match fills both outputs, and false leaves them untouched.
    if (auto* shadowing = dynamic_cast<QBTElementShadowing*>(&clip)) {
        *type = shadowing->elementShadowType();
        *shadow = shadowing->elementShadow();
        return true;
    }
    if (auto* pattern = dynamic_cast<QBTPatternClip*>(&clip)) {
        *type = pattern->elementShadowType();
        *shadow = pattern->elementShadow();
        return true;
    }
    if (auto* graphic = dynamic_cast<QBTGraphicClip*>(&clip)) {
        *type = graphic->elementShadowType();
        *shadow = graphic->elementShadow();
        return true;
    }
    if (auto* image = dynamic_cast<QBTImageClip*>(&clip)) {
        *type = image->elementShadowType();
        *shadow = image->elementShadow();
        return true;
    }
    return false;
}

QString shadowCode(QBTClipBaseElement& clip, QBTAppExporter& exporter, const QString& v)
{
    // No code when the element has no shadow kind or its type is 0; otherwise the shadow is scaled
    // for the pixels per point of the base export format and its colour is turned into an sRGB
    // UIColor, transparent black when the colour is invalid.
    quint64 type = 0;
    std::shared_ptr<QBTShadow> custom;
    if (!elementShadowOf(clip, &type, &custom) || type == 0)
        return QString();
    const QBTShadowDescription shadow = QBTScaledShadowForClipShadowType(
        type, custom.get(), false, QBTMobileScreenFormatPixelsPerPoint(exporter.baseScreenFormatForExport()));
    const std::array<double, 4> rgba = shadow.color.isValid() ? shadow.color.rgba_sRGB() : std::array<double, 4>{0, 0, 0, 0};
    const QString color = ZWFormat(QStringLiteral("[UIColor colorWithRed:%@ green:%@ blue:%@ alpha:%@]"),
                                   VivuStringFromKMFloat(rgba[0]), VivuStringFromKMFloat(rgba[1]),
                                   VivuStringFromKMFloat(rgba[2]), VivuStringFromKMFloat(rgba[3]));
    // Offsets use this patch-to-device scale as is, while the blur radius is also multiplied by
    // 0.2; e.g. blur 10 at scale 0.5 gives shadowRadius 1.
    const double scale = exporter.fragmentPatchPixelsToDeviceUnitsScale();
    return ZWFormat(QStringLiteral("%@.layer.shadowOpacity = 1.0;\n%@.layer.shadowColor = [%@ CGColor];\n"
                                   "%@.layer.shadowRadius = %@;\n%@.layer.shadowOffset = CGSizeMake(%@, %@);\n"),
                    v, v, color, v, VivuStringFromKMFloatDisplayCoord(shadow.blurRadius * scale * 0.2), v,
                    VivuStringFromKMFloatDisplayCoord(shadow.offset.width() * scale),
                    VivuStringFromKMFloatDisplayCoord(shadow.offset.height() * scale)) +
           ZWFormat(QStringLiteral("%@.clipsToBounds = NO;  // We don't want shadow to be clipped\n"), v);
}

QString slotBranch(const QString& slotVar, const QString& what, const QString& clipName, const QString& code)
{
    // One branch of the generated data-slot handler: it compares the incoming slot name `name`
    // with the slot's variable and runs the code, indented by four spaces, when they match.
    return ZWFormat(QStringLiteral("if ([name isEqualToString:@\"%@\"]) {  // %@ for element '%@'\n%@}\n"), slotVar, what,
                    comment(clipName), VivuIndentedString(code, 4));
}

// The nested screen's content size in points: its own size at the density of format 5, scaled as the
// screen being written; without one, the pixel size of format 6.
QSizeF nestedContentSize(const QBTFragment* fragment, const QBTAppExporter& exporter)
{
    // A fragment without content sizing, or with an empty size, falls back to the fixed pixel
    // resolution of format 6; otherwise the point size is turned into pixels with the density of
    // format 5 and then into device units.
    const auto* sizing = dynamic_cast<const QBTStencilContentSizing*>(fragment);
    const QSizeF points = sizing ? sizing->contentSizeInPoints() : QSizeF();
    if (points.isEmpty())
        return QBTMobileScreenFormatResolutionInPixels(6);
    return points * QBTMobileScreenFormatPixelsPerPoint(5) * exporter.fragmentPatchPixelsToDeviceUnitsScale();
}

// The working texts of one element, in the order the description files them.
struct ElementTexts {
    QString methods;
    QString extraInit;
    QString willAppear;
    QString didAppear;
    QString didDisappear;
    QString onScroll;
    QString observeKeyValue;
    QString dataSlotUpdate;
    QString takeValues;
    // Slot names in first-use order, without repeats.
    QStringList usedDataSlotNames;
    bool availableAsProperty = false;
};

} // namespace

// Keys come back in ascending format order because the frames map is ordered by key.
QList<QBTMobileScreenFormat> QBTIOSViewDescriptionWriter::formatsOf(const QBTLayoutFramesByScreenFormat& frames)
{
    return frames.keys();
}

// Generates a lookup in the current row `rowDesc`: the first path component names the column, and
// any further components walk into a json dictionary value.
QString QBTIOSViewDescriptionWriter::writeDataLinkageBoilerplateWithPath(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('.'));
    const QString key = parts.first();
    QString text = ZWFormat(QStringLiteral("val = [rowDesc objectForKey:@\"%@\"];\n"), esc(key));
    // A mixed-case key also tries its lowercase form when the first lookup finds nothing; an
    // all-lowercase key gets a single lookup.
    if (key.toLower() != key)
        text += ZWFormat(QStringLiteral("if ( !val) val = [rowDesc objectForKey:@\"%@\"];  // check lowercase version too\n"),
                         esc(key.toLower()));
    text += QStringLiteral("id value = [val objectForKey:@\"value\"];\nNSString *type = [val objectForKey:@\"type\"];\n");
    // Example: path "Info.address.city" reads column "Info" (then "info"). For a json dictionary
    // it walks @[ @"address", @"city" ], turns the result into its description (an empty string
    // when nil) and sets the type to text.
    if (parts.size() > 1) {
        QString array = QStringLiteral("@[ ");
        for (qsizetype i = 1; i < parts.size(); ++i)
            array += ZWFormat(QStringLiteral("%@@\"%@\""), i == 1 ? QStringLiteral("") : QStringLiteral(", "), esc(parts[i]));
        array += QStringLiteral(" ]");
        text += ZWFormat(QStringLiteral("if ([type isEqual:@\"json\"] && [value isKindOfClass:[NSDictionary class]]) {\n"
                                        "    NSArray *pathComps = %@;\n    for (NSString *prop in pathComps) {\n"
                                        "        value = [value objectForKey:prop];\n    }\n"
                                        "    value = (value) ? [value description] : @\"\";\n    type = @\"text\";\n}\n"),
                         array);
    }
    return text;
}

// Returns nothing only when a generated view class cannot be written; every other gap is logged
// and the description is still returned. request.clip and request.exporter are dereferenced, so
// both must be set.
std::optional<QVariantMap> QBTIOSViewDescriptionWriter::makeIOSViewDescForClip(const QBTIOSViewDescRequest& request)
{
    QBTClipBaseElement& clip = *request.clip;
    QBTAppExporter& exporter = *request.exporter;
    const QString& v = request.varName;
    // self_v is the property access that data-sheet and content hooks write into, while v alone
    // names the local view used in init code.
    const QString self_v = QStringLiteral("self.") + v;
    const QBTLayoutFramesByScreenFormat& frames = request.layoutFrames;
    ElementTexts texts;
    QVariantMap desc;

    // 1. identity and kind
    desc.insert(QStringLiteral("varName"), v);
    const bool isNonVisual = clip.isNonVisualElement();
    desc.insert(QStringLiteral("isNonVisual"), isNonVisual);
    // Only a container with container traits can mark the element invisible; any other container
    // leaves invisible false.
    const auto* container = dynamic_cast<const QBTClipContainerTraits*>(clip.clipContainer().get());
    desc.insert(QStringLiteral("invisible"), container && container->exportsAsInvisible());
    // An empty type id is left out of the description rather than stored empty.
    if (clip.isDataCollectionSource()) {
        const QString typeId = clip.dataCollectionTypeId();
        if (!typeId.isEmpty())
            desc.insert(QStringLiteral("dataCollectionTypeId"), typeId);
    }

    // 2. the rules that place the edges
    const QBTLayoutRulePtr left = clip.priorityRuleForEdge(kEdgeLeft);
    // The four edge rules are used again in step 9: for the fill-the-screen test, and as the
    // attachedToTop and attachedToBottom flags.
    const QBTLayoutRulePtr right = clip.priorityRuleForEdge(kEdgeRight);
    const QBTLayoutRulePtr top = clip.priorityRuleForEdge(kEdgeTop);
    const QBTLayoutRulePtr bottom = clip.priorityRuleForEdge(kEdgeBottom);

    // 3. the frame of the default format
    const QBTMobileScreenFormat defaultFormat =
        request.fragment ? request.fragment->defaultScreenFormat() : exporter.baseScreenFormatForExport();
    QRectF baseFrame;
    // Without a frame for the default format, the frames are logged and the frame of the highest
    // format is used; an empty map leaves a null rect.
    if (frames.contains(defaultFormat)) {
        baseFrame = frames.value(defaultFormat);
    } else {
        QStringList described;
        for (auto it = frames.begin(); it != frames.end(); ++it)
            described.append(ZWFormat(QStringLiteral("%ld = %@"), qint64(it.key()), ZWFormat(QStringLiteral("%@"), it.value())));
        ZWLog(QStringLiteral("*** %s, clip '%@': no layout frame for default format %ld: frames are %@"),
              ZW_METHOD_NAME, clip.name(), qint64(defaultFormat),
              QStringLiteral("{") + described.join(QStringLiteral("; ")) + QStringLiteral("}"));
        if (!frames.isEmpty())
            baseFrame = frames.last();
    }
    desc.insert(QStringLiteral("viewFrameForBaseFormat"), baseFrame);

    // 4. the box that holds the element
    const QList<ZWObjectPtr> boxes = clip.layoutBoxContainerParents();
    // The last box parent becomes the parent view. When the exporter has no variable name for it,
    // this is logged and parentViewVarName stays absent.
    if (!boxes.isEmpty()) {
        const QString parentVar = exporter.varNameForWrittenClip(boxes.last().get());
        if (parentVar.isEmpty())
            ZWLog(QStringLiteral("** %s, clip '%@': missing varname for parent %@"),
                  ZW_METHOD_NAME, clip.name(),
                  boxes.last() ? boxes.last()->description() : QStringLiteral("(null)"));
        else
            desc.insert(QStringLiteral("parentViewVarName"), parentVar);
    }

    // 5. layout flow
    const bool inFlow = clip.followsLayoutFlow();
    const bool contributes = clip.contributesToLayoutFlow();
    desc.insert(QStringLiteral("isInLayoutFlow"), inFlow);
    desc.insert(QStringLiteral("contributesToLayoutFlow"), contributes);

    const std::shared_ptr<QBTClipBaseElementExport> writer = QBTElementExportWriter(clip, &exporter);

    // 6. the view class of a generated class
    const QString prefix = request.classNameBase.left(3);
    // A non-empty coalesced name is logged and used; an empty one falls back to the plain name
    // built from the class name base and the variable name.
    QString className = writer->coalescedExportIOSClassNameWithPrefix(prefix);
    if (!className.isEmpty())
        ZWLog(QStringLiteral("exporting clip '%@' with coalescing: classname '%@'"), clip.name(), className);
    else
        className = QBTPlainIOSViewClassName(request.classNameBase, v);

    // 7. preflight
    if (const auto preflight = hookOf<QBTIOSPreflightHook>(writer))
        preflight->preflightIOSExportWithLayoutFrames(frames, className, &exporter, request.imports);

    // 8. the export path
    auto* nesting = factOf<QBTNestedFragmentHolding>(clip);
    auto* listGrid = factOf<QBTIOSListGridExporting>(clip);
    bool isCustomClass = false;
    QString nestedRepositionCode;
    // An element that holds a nested screen takes this path even when it is a list or grid; a list
    // or grid also gets a private data sheet.
    if (nesting) {
        if (listGrid)
            desc.insert(QStringLiteral("hasPrivateDataSheet"), true);
        const std::shared_ptr<QBTFragment> nested = nesting->nestedFragment();
        const QString nestedClassName = nested ? exporter.classNameForFragment(nested.get()) : QString();
        auto* sourcing = factOf<QBTDataSheetSourcing>(clip);
        const std::shared_ptr<QBTDataSheetNode> sheet =
            sourcing && sourcing->takeContentsFromDataSheet() ? sourcing->sourceDataSheet() : nullptr;
        // The data-sheet keys are written only when the element takes its contents from a data
        // sheet; the update code stays empty unless it is a list or grid whose nested screen has a
        // class.
        if (sheet) {
            QString updated;
            if (listGrid && !nestedClassName.isEmpty()) {
                updated = ZWFormat(QStringLiteral("[self.%@ reloadData];\n"), v);
                if (listGrid->focusesOnUpdatedRow()) {
                    // A reversed list counts its rows from the end of its private sheet.
                    const QString rowPrefix = listGrid->rowOrderReversed()
                                                  ? ZWFormat(QStringLiteral("(self.%@DataSheet.rows.count-1) - "), v)
                                                  : QString();
                    updated += ZWFormat(
                        QStringLiteral("\nNSNumber *rowIdx = notif.userInfo[@\"rowIdx\"];\n"
                                       "NSIndexPath *indexPath = [NSIndexPath indexPathForRow:%@(rowIdx ? rowIdx.integerValue : 0) inSection:1];\n"
                                       "// calculate item height\n[self collectionView:self.%@ cellForItemAtIndexPath:indexPath];\n"
                                       "[self.%@ scrollToItemAtIndexPath:indexPath atScrollPosition:UICollectionViewScrollPositionCenteredVertically animated:YES];\n"),
                        rowPrefix, v, v);
                }
            }
            desc.insert(QStringLiteral("dataSheetUpdatedCode"), updated);
            desc.insert(QStringLiteral("dataSheetVarName"), exporter.varNameForDataSheet(sheet.get()));
            const auto saving = hookOf<QBTIOSSaveValuesToDataSheetHook>(writer);
            // Saving on edit needs both the flag and the save hook; the column is the linkage
            // path, or the element's name in lowercase when the path is empty.
            if (clip.contentsDataLinkageSavesImmediatelyOnEdit() && saving) {
                const QString column =
                    clip.contentsDataLinkagePath().isEmpty() ? clip.name().toLower() : clip.contentsDataLinkagePath();
                const std::optional<QString> code =
                    saving->writeIOSSaveValuesToDataSheetCodeWithExporter(&exporter, self_v, QStringLiteral("rowDesc"), column);
                if (code && !code->isEmpty())
                    // The row is read only while the index points into the sheet.
                    desc.insert(QStringLiteral("saveValuesToDataSheetCode"),
                                ZWFormat(QStringLiteral("if (_dataSheetRowIndex >= 0 && _dataSheetRowIndex < (NSInteger)_dataSheet.rows.count) {\n"
                                                        "    NSMutableDictionary *rowDesc = [_dataSheet.rows[_dataSheetRowIndex] mutableCopy];\n%@\n"
                                                        "    [_dataSheet replaceRow:_dataSheetRowIndex with:rowDesc];\n}\n"),
                                         VivuIndentedString(*code, 4)));
            }
        }

        QString viewClassName;
        QVariantMap dataSourceDesc;
        // The init hook may also name the view class and fill in a data-source description;
        // without a class name the view becomes a plain UIView.
        if (const auto init = hookOf<QBTIOSNestedViewInitHook>(writer)) {
            if (const std::optional<QString> code =
                    init->writeIOSInitWithVarName(v, nestedClassName, &exporter, &viewClassName, &dataSourceDesc))
                desc.insert(kQBTAppExportKey_ViewInitString, *code);
        }
        desc.insert(kQBTAppExportKey_ViewClassName, viewClassName.isEmpty() ? QStringLiteral("UIView") : viewClassName);
        // Holders of nested screens are always exposed as properties.
        texts.availableAsProperty = true;

        QString nestedLayoutCode;
        // Nested layout code and content size are written only when the nested screen has a class
        // name, which also means the nested screen is not null.
        if (!nestedClassName.isEmpty()) {
            desc.insert(QStringLiteral("nestedFragment"), ZWVariant(nested));
            const QList<QBTMobileScreenFormat> formats = formatsOf(frames);
            nestedLayoutCode = m_layout.writeClipLayoutDescsCodeForNestedFragment(nested, formats, clip, frames, &exporter);
            const QSizeF contentSize = nestedContentSize(nested.get(), exporter);
            // With a data-source description, layout code and size go into a copy of it, together
            // with those of a list's head and tail screens; otherwise they go straight into the
            // description.
            if (!dataSourceDesc.isEmpty()) {
                QVariantMap copy = dataSourceDesc;
                copy.insert(QStringLiteral("nestedFragmentLayoutDescsCode"), nestedLayoutCode);
                copy.insert(QStringLiteral("nestedFragmentContentSize"), contentSize);
                if (auto* list = factOf<QBTListFragmentHolding>(clip)) {
                    const std::pair<const char*, std::shared_ptr<QBTFragment>> ends[] = {{"head", list->headFragment()},
                                                                                          {"tail", list->tailFragment()}};
                    // A missing head or tail screen adds no keys; e.g. with a null tail only
                    // headFragmentLayoutDescsCode and headFragmentContentSize are added.
                    for (const auto& [which, screen] : ends) {
                        if (!screen)
                            continue;
                        copy.insert(QLatin1String(which) + QStringLiteral("FragmentLayoutDescsCode"),
                                    m_layout.writeClipLayoutDescsCodeForNestedFragment(screen, formats, clip, frames, &exporter));
                        copy.insert(QLatin1String(which) + QStringLiteral("FragmentContentSize"),
                                    nestedContentSize(screen.get(), exporter));
                    }
                }
                desc.insert(QStringLiteral("collectionViewDataSourceDesc"), copy);
            } else {
                desc.insert(QStringLiteral("nestedFragmentLayoutDescsCode"), nestedLayoutCode);
                desc.insert(QStringLiteral("nestedFragmentContentSize"), contentSize);
            }
        }
        // The hook gets the nested layout code, which is empty without a nested class; its result
        // is appended to the run-time layout code in step 9.
        if (const auto reposition = hookOf<QBTIOSLayoutRepositionHook>(writer)) {
            if (const std::optional<QString> code =
                    reposition->writeIOSLayoutRepositionCodeWithVarName(v, nestedLayoutCode, frames, &exporter))
                nestedRepositionCode = *code;
        }
    } else {
        // Other elements first try to become a standard control; that control's keys are merged
        // into the description as they are, and the element is not a custom class.
        std::optional<QVariantMap> control;
        if (writer->isExportableAsStandardIOS7Control()) {
            if (const auto standard = hookOf<QBTIOSStandardControlHook>(writer))
                control = standard->exportAsStandardIOS7ControlWithExporter(&exporter, v, nullptr);
        }
        if (control) {
            for (auto it = control->begin(); it != control->end(); ++it)
                desc.insert(it.key(), it.value());
        } else {
            isCustomClass = true;
            desc.insert(kQBTAppExportKey_ViewClassName, className);
            desc.insert(QStringLiteral("isCustomClass"), true);
            // A class already written for an earlier element is not written again; either way the
            // name is registered for this element.
            if (exporter.writtenClipClasses().count(className)) {
                ZWLog(QStringLiteral("clip '%@': class was already written: %@"), clip.name(), className);
            } else if (!writer->exportAsIOSClassNamed(className, &exporter, nullptr)) {
                // A class that cannot be written drops the element with a warning. This is the
                // only case that returns no description.
                exporter.warnings().append(
                    ZWFormat(QStringLiteral("The element '%@' was left out of its screen: its view class %@ could not be written."),
                             clip.name(), className));
                return std::nullopt;
            }
            exporter._registerWrittenClassNameForClip(className, &clip);
            if (const auto init = hookOf<QBTIOSCustomViewInitHook>(writer)) {
                if (const std::optional<QString> code = init->writeCustomIOSViewInitWithExporter(&exporter, v); code && !code->isEmpty())
                    desc.insert(kQBTAppExportKey_ViewInitString, *code);
            }
            if (const std::optional<QVariantList> linked = writer->propertyDescriptionsForLinkedClips();
                linked && !linked->isEmpty())
                desc.insert(QStringLiteral("propertyDescsForLinkedClips"), *linked);
        }
    }

    // 9. run-time layout
    if (!isNonVisual) {
        // Non-visual elements get no repositionCode key at all.
        QString layoutCode;
        // A pattern stretched over the screen is sized by autoresizing at init and by copying the
        // view's bounds on reposition, instead of by per-format descriptors.
        if (dynamic_cast<QBTPatternClip*>(&clip) && fillsScreen(left, right, top, bottom, inFlow)) {
            texts.extraInit += ZWFormat(QStringLiteral("%@.frame = rootView.bounds;\n"
                                                       "%@.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;\n"),
                                        v, v);
            layoutCode = ZWFormat(QStringLiteral("self.%@.frame = self.view.bounds;\n"), v);
        } else {
            // The per-format descriptors are built from frames, flow offsets and layout properties
            // with the y offset added; render sizes are there only when a screen is known.
            const QList<QBTMobileScreenFormat> formats = formatsOf(frames);
            const QVariantMap properties = QBTFragmentWriter_iOS7::layoutPropertiesForClip(clip, formats, &exporter);
            const QBTRenderSizesByScreenFormat renderSizes =
                request.fragment ? QBTFragmentWriter_iOS7::renderSizesOfFragment(*request.fragment, formats)
                                 : QBTRenderSizesByScreenFormat();
            const QString descriptor = m_layout.writeClipLayoutDescsCode(frames, request.layoutFlowOffsets, properties, true,
                                                                         bool(top), bool(bottom), renderSizes);
            layoutCode = ZWFormat(QStringLiteral("NSArray *layoutDescs_%@ = %@;\n"), v, descriptor);
            // The generated code lets an entry stored under the element's name in
            // _overrideElementLayoutDescriptors replace the built descriptors at run time, and
            // that same entry can replace the associated data.
            layoutCode += ZWFormat(QStringLiteral("NSDictionary *override_%@ = [_overrideElementLayoutDescriptors objectForKey:@\"%@\"];\n"
                                                  "if ((val = [override_%@ objectForKey:@\"layoutDescs\"]))\n   layoutDescs_%@ = val;\n"),
                                   v, esc(clip.name()), v, v);
            // Only valid associated data is kept; when none is left, applyLayout receives nil.
            QMap<QBTMobileScreenFormat, QVariant> datas;
            for (auto it = request.associatedDatas.begin(); it != request.associatedDatas.end(); ++it) {
                if (it.value().isValid())
                    datas.insert(it.key(), it.value());
            }
            if (!datas.isEmpty()) {
                layoutCode += ZWFormat(QStringLiteral("NSArray *layoutAssocData_%@ = %@;\n"), v,
                                       QBTFragmentWriter_iOS7::writeAssociatedDataArrayCode(datas, 2));
                layoutCode += ZWFormat(QStringLiteral("if ((val = [override_%@ objectForKey:@\"associatedData\"]))\n   layoutAssocData_%@ = val;\n"),
                                       v, v);
                layoutCode += ZWFormat(QStringLiteral("[self applyLayout:layoutDescs_%@ toView:self.%@ format:format associatedData:layoutAssocData_%@ flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];\n"),
                                       v, v, v);
            } else {
                layoutCode += ZWFormat(QStringLiteral("[self applyLayout:layoutDescs_%@ toView:self.%@ format:format associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];\n"),
                                       v, v);
            }
            // additionalLayoutUpdateCode is present only when the standard-control merge supplied
            // it, and nestedRepositionCode is empty outside the nesting path.
            layoutCode += desc.value(QStringLiteral("additionalLayoutUpdateCode")).toString();
            layoutCode += nestedRepositionCode;
        }
        desc.insert(QStringLiteral("repositionCode"), layoutCode);
    }

    // 10. shadow, touch, data sheet, data slots, saved content, modules, triggers, controller methods
    texts.extraInit += shadowCode(clip, exporter, v);

    QString touchMethods;
    QString touchInit;
    // Touch methods make the element a property. For each data-sheet column the touch actions
    // read, a block stores that column's value in <v>_dataSheetValue, and takesActionFromDataSheet
    // is set only when there is at least one such column.
    if (writer->writeIOSTouchInteractionMethodsPtr(&touchMethods, &touchInit, &exporter, v)) {
        texts.methods += touchMethods;
        texts.extraInit += touchInit;
        texts.availableAsProperty = true;
        for (const QString& column : QBTDataSheetColumnsReadByTouchActions(clip)) {
            desc.insert(QStringLiteral("takesActionFromDataSheet"), true);
            texts.takeValues += ZWFormat(QStringLiteral("{\n    val = [rowDesc objectForKey:@\"%@\"];\n"), esc(column));
            if (column.toLower() != column)
                texts.takeValues += ZWFormat(QStringLiteral("    if ( !val) val = [rowDesc objectForKey:@\"%@\"];  // check lowercase version too\n"),
                                             esc(column.toLower()));
            texts.takeValues += ZWFormat(QStringLiteral("    id value = [val objectForKey:@\"value\"];\n    self.%@_dataSheetValue = [value description];\n}\n"), v);
        }
    } else if (isCustomClass && !isNonVisual && !writer->implementsCustomTouchInteractions()) {
        texts.extraInit += ZWFormat(QStringLiteral("%@.userInteractionEnabled = NO;\n"), v);
    }

    // Elements without a nested screen, and lists or grids, take values through their own hook.
    // Other holders of nested screens forward the row to the nested controller, but only when both
    // screens generate data-sheet methods.
    if (!nesting || listGrid) {
        if (const auto taking = hookOf<QBTIOSTakeValuesFromDataSheetHook>(writer)) {
            // The path defaults to the element's name, and the hook sees only its first component
            // as the column; e.g. "Info.city" gives column "Info", while the boilerplate walks
            // into city.
            const QString path = clip.contentsDataLinkagePath().isEmpty() ? clip.name() : clip.contentsDataLinkagePath();
            const QString column = path.split(QLatin1Char('.')).first();
            const std::optional<QString> code = taking->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                &exporter, self_v, QStringLiteral("value"), QStringLiteral("type"), column);
            if (code && !code->isEmpty())
                texts.takeValues += QStringLiteral("{\n") + VivuIndentedString(writeDataLinkageBoilerplateWithPath(path), 4) +
                                    VivuIndentedString(*code, 4) + QStringLiteral("}\n");
        }
    } else if (const std::shared_ptr<QBTFragment> nested = nesting->nestedFragment();
               nested && request.fragment && request.fragment->generatesDataSheetMethods() && nested->generatesDataSheetMethods()) {
        texts.takeValues += ZWFormat(QStringLiteral("[self.vc_%@ takeValuesFromDataSheet:_dataSheet atRow:_dataSheetRowIndex];\n\n"), v);
    }
    if (!texts.takeValues.isEmpty()) {
        desc.insert(QStringLiteral("takeValuesFromDataSheetCode"), texts.takeValues);
        texts.availableAsProperty = true;
    }

    // Data slots: a slot the exporter has no variable for is logged and skipped.
    auto resolve = [&](const QString& slotName, QString* slotVar, QString* access) {
        *slotVar = exporter._varNameForDataSlotNamed(slotName);
        if (slotVar->isEmpty())
            return false;
        *access = exporter._writeDataAccessForDataSlotNamed(slotName);
        return true;
    };
    // Records a slot once, in first-use order, and marks the element as a property.
    auto used = [&](const QString& slotName) {
        if (!texts.usedDataSlotNames.contains(slotName))
            texts.usedDataSlotNames.append(slotName);
        texts.availableAsProperty = true;
    };
    const QString unresolvedLine = QStringLiteral("** can't find data slot '%@' referenced by clip '%@'");

    // The colour slot is the explicit data slot when useDataSlotColor is on; otherwise it is the
    // app colour slot of the element's colour type, unless a custom colour is used, which leaves
    // no slot and no code.
    if (auto* colorable = dynamic_cast<QBTColorable*>(&clip)) {
        if (const auto colorHook = hookOf<QBTIOSColorUpdateHook>(writer)) {
            ZWObjectPtr slot;
            if (colorable->useDataSlotColor())
                slot = colorable->colorSourceDataSlot();
            else if (!colorable->useCustomColor())
                slot = clip.appColorDataSlotForClipColorType(colorable->clipColorType());
            // Only a slot that is a TBNNode has a name to resolve.
            if (const auto slotNode = std::dynamic_pointer_cast<TBNNode>(slot)) {
                QString slotVar, access;
                if (!resolve(slotNode->name(), &slotVar, &access)) {
                    ZWLog(unresolvedLine, slotNode->name(), clip.name());
                } else if (const std::optional<QString> code =
                               colorHook->writeIOSColorUpdateCodeWithExporter(&exporter, v, QStringLiteral("color"));
                           code && !code->isEmpty()) {
                    // The hook's code is wrapped so that the slot's string value is converted to a
                    // colour first.
                    texts.dataSlotUpdate += slotBranch(
                        slotVar, QStringLiteral("color update"), clip.name(),
                        QBTColorConversionCode::writeIOSColorConversionCodeFromStringValue(access, *code));
                    used(slotNode->name());
                }
            }
        }
    }

    // Content update, filtering and dynamic loading are alternatives: content update wins when the
    // source updates from a slot, filtering comes next when a filter slot exists, and dynamic
    // loading applies otherwise.
    const auto contentSource = hookOf<QBTContentUpdateSourceHook>(writer);
    const bool updatesContent = contentSource && contentSource->updatesContentFromDataSlot();
    std::shared_ptr<TBNNode> filterSlot;
    if (updatesContent) {
        if (const auto contentHook = hookOf<QBTIOSContentUpdateHook>(writer)) {
            const QString slotName = contentSource->contentUpdateSourceDataSlotName();
            QString slotVar, access;
            if (!resolve(slotName, &slotVar, &access)) {
                ZWLog(unresolvedLine, slotName, clip.name());
            } else if (const std::optional<QString> code = contentHook->writeIOSContentUpdateCodeWithExporter(&exporter, self_v, access);
                       code && !code->isEmpty()) {
                texts.dataSlotUpdate += slotBranch(slotVar, QStringLiteral("content update"), clip.name(), *code);
                used(slotName);
            }
        } else if (const auto linkedHook = hookOf<QBTIOSLinkedDataSlotsHook>(writer)) {
            const std::optional<QMap<QString, QString>> linked = linkedHook->linkedDataSlotsByIOSPropertyName();
            // Without a linked map the loop body never runs.
            for (auto it = linked ? linked->begin() : QMap<QString, QString>::const_iterator();
                 linked && it != linked->end(); ++it) {
                QString slotVar, access;
                if (!resolve(it.value(), &slotVar, &access)) {
                    ZWLog(QStringLiteral("** can't find data slot referenced by clip '%@' for property '%@'"), clip.name(), it.key());
                    continue;
                }
                texts.observeKeyValue += ZWFormat(
                    QStringLiteral("if ([keyPath isEqualToString:@\"%@\"]) {  // content update for element '%@'\n"
                                   "    self.%@.%@ = [object valueForKey:keyPath];\n    [self.%@ setNeedsDisplay];\n}\n"),
                    slotVar, comment(clip.name()), v, it.key(), v);
                used(it.value());
            }
        }
    } else if (const auto filterSource = hookOf<QBTContentFilterSourceHook>(writer);
               filterSource && (filterSlot = filterSource->filterSourceDataSlot())) {
        if (const auto filterHook = hookOf<QBTIOSContentFilteringHook>(writer)) {
            QString slotVar, access;
            if (!resolve(filterSlot->name(), &slotVar, &access)) {
                ZWLog(unresolvedLine, filterSlot->name(), clip.name());
            } else if (const std::optional<QString> code = filterHook->writeIOSContentFilteringCodeWithExporter(&exporter, self_v, access);
                       code && !code->isEmpty()) {
                texts.dataSlotUpdate += slotBranch(slotVar, QStringLiteral("content filtering"), clip.name(), *code);
                used(filterSlot->name());
            }
        }
    } else if (const auto dynamicLoad = hookOf<QBTIOSDynamicLoadHook>(writer)) {
        QString loadMethods, loadInit;
        if (dynamicLoad->writeIOSDynamicLoadMethodPtr(&loadMethods, &loadInit, &exporter, v)) {
            texts.methods += loadMethods;
            texts.extraInit += loadInit;
            texts.availableAsProperty = true;
        }
    }

    // Only picker types 0 and 1 get date bounds; each min or max slot that is present writes
    // minimumDateStr or maximumDateStr from the slot's access expression.
    if (auto* picker = factOf<QBTIOSPickerDateBounds>(clip);
        picker && (picker->pickerType() == 0 || picker->pickerType() == 1)) {
        const std::pair<std::shared_ptr<TBNNode>, const char*> bounds[] = {{picker->minDateDataSlot(), "min"},
                                                                            {picker->maxDateDataSlot(), "max"}};
        for (const auto& [slot, which] : bounds) {
            if (!slot)
                continue;
            const QString kind = QLatin1String(which);
            QString slotVar, access;
            if (!resolve(slot->name(), &slotVar, &access)) {
                ZWLog(QStringLiteral("** can't find data slot '%@' referenced by clip '%@' (%@DateDataSlot)"), slot->name(),
                      clip.name(), kind);
                continue;
            }
            texts.dataSlotUpdate += ZWFormat(QStringLiteral("if ([name isEqualToString:@\"%@\"]) {  // %@ date for element '%@'\n"
                                                            "    self.%@.%@imumDateStr = %@;\n}\n"),
                                             slotVar, kind, comment(clip.name()), v, kind, access);
            used(slot->name());
        }
    }

    // The general slot-update code is appended as it is, and each slot name the hook reports
    // through names is recorded.
    if (const auto slotUpdate = hookOf<QBTIOSDataSlotUpdateHook>(writer)) {
        QStringList names;
        if (const std::optional<QString> code = slotUpdate->writeIOSDataSlotUpdateCodeWithExporter(&exporter, v, &names);
            code && !code->isEmpty()) {
            texts.dataSlotUpdate += *code;
            for (const QString& name : names)
                used(name);
            texts.availableAsProperty = true;
        }
    }

    // Save-content methods go to the methods and init texts but do not mark the element as a
    // property.
    if (const auto saving = hookOf<QBTContentSavingHook>(writer); saving && saving->savesContentToDataSlot()) {
        if (const auto saveHook = hookOf<QBTIOSSaveContentHook>(writer)) {
            QString saveMethods, saveInit;
            if (saveHook->writeIOSSaveContentMethodPtr(&saveMethods, &saveInit, &exporter, v)) {
                texts.methods += saveMethods;
                texts.extraInit += saveInit;
            }
        }
    }

    // Module imports are stored whenever the hook returns a list, even an empty one.
    if (const auto modules = hookOf<QBTIOSModuleImportsHook>(writer)) {
        if (const std::optional<QStringList> names = modules->getIOSModuleImportsWithExporter(&exporter))
            desc.insert(QStringLiteral("moduleImports"), *names);
    }

    QString triggerDidAppear, triggerOnScroll, triggerInit;
    // Trigger init code runs in viewWillAppear rather than at view init; on success the element
    // becomes a property.
    if (writer->writeIOSTriggersWithDidAppearPtr(&triggerDidAppear, &triggerOnScroll, &triggerInit, request.fragment,
                                                 &exporter, v)) {
        texts.willAppear += triggerInit;
        texts.didAppear += triggerDidAppear;
        texts.onScroll += triggerOnScroll;
        texts.availableAsProperty = true;
    }
    // Each of the three controller methods also gets any per-method code the writer supplies for
    // it.
    texts.willAppear +=
        writer->writeIOSViewControllerMethodCodeForMethodName(QStringLiteral("viewWillAppear"), &exporter, v);
    texts.didAppear +=
        writer->writeIOSViewControllerMethodCodeForMethodName(QStringLiteral("viewDidAppear"), &exporter, v);
    texts.didDisappear +=
        writer->writeIOSViewControllerMethodCodeForMethodName(QStringLiteral("viewDidDisappear"), &exporter, v);

    // 11. the working texts into the description
    if (!texts.extraInit.isEmpty())
        desc.insert(kQBTAppExportKey_ViewInitString, desc.value(kQBTAppExportKey_ViewInitString).toString() + texts.extraInit);
    // Extra init text follows any init code the export path filed, so a hook's init comes first.
    // Empty texts are left out, so a missing key means no code, while dataSlotNames and
    // availableAsPropertyInClass are always written.
    const std::pair<const char*, const QString*> collected[] = {
        {"methods", &texts.methods},           {"willAppearCode", &texts.willAppear},
        {"didAppearCode", &texts.didAppear},   {"didDisappearCode", &texts.didDisappear},
        {"onScrollCode", &texts.onScroll},     {"observeKeyValueCode", &texts.observeKeyValue},
        {"dataSlotUpdateCode", &texts.dataSlotUpdate}};
    for (const auto& [key, text] : collected) {
        if (!text->isEmpty())
            desc.insert(QLatin1String(key), *text);
    }
    desc.insert(QStringLiteral("dataSlotNames"), texts.usedDataSlotNames);
    desc.insert(QStringLiteral("availableAsPropertyInClass"), texts.availableAsProperty);
    return desc;
}
