/*
 * Writes the generated code for a nested block. On iOS it writes an Objective-C child view
 * controller of the stencil's class, a tappable overlay that catches taps, and goToPage: calls for
 * the "Show page" action. On Android it writes a RelativeLayout that holds the stencil's view.
 * Preflight adds to the import set the classes that the tap and data-sheet code later name. The
 * clip held in m_clip supplies the interactions, events, nested fragment and name. The exporter is
 * probed with dynamic_cast for the iOS services and names it may offer.
 */
#include "QBTNestingContainerClipExport.h"

#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTCustomViewClassNames.h"
#include "QBTFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionNeighbours.h"
#include "QBTNestingContainerClip.h"
#include "QBTPlatformExporterNames.h"
#include "ZWStringFormat.h"

#include <cmath>
#include <limits>

namespace {

// Gives an empty name when the exporter offers no iOS interaction services, and preflight then
// adds no import for it.
QString tappableViewClassName(QBTAppExporter* exporter)
{
    auto* services = dynamic_cast<QBTIOSInteractionExporterServices*>(exporter);
    return services ? services->writeTappableViewUtilityClass() : QString();
}

// The text of an action's argument: an object's description, a value's text, "" without an argument.
QString argumentText(const QVariant& argument)
{
    // An object argument takes precedence over the variant's plain value, and an invalid variant
    // gives empty text, which the page check reports as invalid.
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(argument))
        return object->description();
    return argument.isValid() ? argument.toString() : QString(QLatin1String(""));
}

} // namespace

QBTNestingContainerClipExport::QBTNestingContainerClipExport(QBTNestingContainerClip& clip)
    : QBTClipBaseElementExport(clip), m_clip(clip)
{
}

QString QBTNestingContainerClipExport::androidStencilViewClassName(const QString& fragmentClassName)
{
    return QBTAndroidClassNameBase(fragmentClassName) + QStringLiteral("View");
}

// --- iOS

void QBTNestingContainerClipExport::preflightIOSExportWithLayoutFrames(const QBTLayoutFramesByScreenFormat&,
                                                                       const QString&, QBTAppExporter* exporter,
                                                                       std::set<QString>* imports)
{
    // Without an import set there is nowhere to record classes, so nothing is collected.
    if (!imports)
        return;
    // Only a tap interaction needs its targets' classes and the overlay class imported.
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        // merge takes the names each event contributes, so names repeated across events collapse
        // into one entry of the set.
        if (const QBTInteractEventSequencePtr sequence = m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap))
            for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents())
                imports->merge(collectIOSClassNamesTargetedByInteractEvent(event, exporter));
        if (const QString tappable = tappableViewClassName(exporter); !tappable.isEmpty())
            imports->insert(tappable);
    }
    // The class is named from the exporter's prefix, for example prefix "AB" gives "ABDataSheet";
    // an exporter that offers no names adds nothing.
    if (m_clip.takeContentsFromDataSheet())
        if (const auto* names = dynamic_cast<const QBTIOSExporterNames*>(exporter))
            imports->insert(ZWFormat(QStringLiteral("%@DataSheet"), names->classPrefix()));
}

std::optional<QString> QBTNestingContainerClipExport::writeIOSInitWithVarName(const QString& varName,
                                                                              const QString& fragmentClassName,
                                                                              QBTAppExporter*, QString*, QVariantMap*)
{
    // A stencil without a class gets only a comment, and no controller is written for it.
    if (fragmentClassName.isEmpty())
        return ZWFormat(QStringLiteral("// Element '%@' doesn't have its content block set in Gorvane Zavira.\n"),
                        QBTCommentSafeString(m_clip.name()));
    // The controller points back at the screen through containerViewController. Its view clips to
    // bounds and becomes the element's view, and the controller is kept in vc_<var> so that "Show
    // page" can reach it.
    return ZWFormat(QStringLiteral("{\n  // Nested element\n    %@ *vc = [[%@ alloc] initWithNibName:nil bundle:nil];\n"
                                   "    vc.containerViewController = self;\n    UIView *view = vc.view;\n"
                                   "    view.clipsToBounds = YES;\n    self.vc_%@ = vc;\n    self.%@ = view;\n}\n"),
                    fragmentClassName, fragmentClassName, varName, varName);
}

std::optional<QString> QBTNestingContainerClipExport::writeIOSLayoutRepositionCodeWithVarName(
    const QString&, const QString&, const QBTLayoutFramesByScreenFormat&, QBTAppExporter*)
{
    return std::nullopt;
}

bool QBTNestingContainerClipExport::writeIOSTouchInteractionMethodsPtr(QString* methods, QString* actionInitializers,
                                                                       QBTAppExporter* exporter, const QString& varName)
{
    // With zero enabled interactions the method returns false and leaves methods and
    // actionInitializers untouched.
    if (m_clip.enabledInteractions() == 0)
        return false;
    QString methodText;
    QString initializers;
    if (m_clip.enabledInteractions() & QBTTouchInteractionTap) {
        const QString methodName = iosTapActionMethodName(exporter);
        const QString body = writeIOSActionMethodForInteractEvents(
            m_clip.interactEventsForTouchInteraction(QBTTouchInteractionTap), methodName, exporter, varName);
        // An empty body means the tap sequence wrote no method, so no overlay is added. The
        // out-strings are then still set to empty text and true is returned.
        if (!body.isEmpty()) {
            methodText += body + QStringLiteral("\n");
            const QString tappable = tappableViewClassName(exporter);
            // The overlay fills the element's view, resizes with it and sends tapAction to self;
            // for var "box" it is named tapView_box.
            initializers += ZWFormat(
                QStringLiteral("%@ *tapView_%@ = [[%@ alloc] initWithFrame:self.%@.bounds];\n"
                               "tapView_%@.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;\n"
                               "[self.%@ addSubview:tapView_%@];\ntapView_%@.tapTarget = self;\n"
                               "tapView_%@.tapAction = @selector(%@);\n"),
                tappable, varName, tappable, varName, varName, varName, varName, varName, varName, methodName);
        }
    }
    // Null out-pointers are accepted, and the return value still reports that interactions are
    // enabled.
    if (methods)
        *methods = methodText;
    if (actionInitializers)
        *actionInitializers = initializers;
    return true;
}

QString QBTNestingContainerClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>& callerClip, QBTAppExporter* exporter, const QString& varName,
    const QString& callerVarName)
{
    // Any action other than "Show page", or a null action, returns a null QString.
    if (!action || action->identifier() != QBTNestingContainerClip::kShowPageActionIdentifier)
        return QString();
    // self.V → self.vc_V, the child screen's controller.
    QString target = varName;
    // Only a var starting with the five-character "self." gets vc_ inserted after that prefix; any
    // other var is used unchanged.
    if (target.startsWith(QLatin1String("self.")))
        target.insert(5, QStringLiteral("vc_"));

    // A caller that can express its own selection drives the page directly and takes precedence
    // over the static argument. An empty selection expression falls back to the argument.
    if (callerClip) {
        const auto caller = QBTElementExportWriter(*callerClip, exporter);
        if (caller && caller->canProvideSelectionExpressionForActionMethods()) {
            const QString selection = caller->selectionExpressionForIOSAction(
                action, std::dynamic_pointer_cast<QBTClipBaseElement>(m_clip.weak_from_this().lock()), callerVarName, varName);
            if (!selection.isEmpty())
                return ZWFormat(QStringLiteral("// This action is triggered by user selection in clip '%@'.\n"
                                               "[(id)%@ goToPage:%@];\n"),
                                QBTCommentSafeString(callerClip->name()), target, selection);
        }
    }
    const QString text = argumentText(argumentObject);
    // Surrounding spaces are trimmed before parsing, so " 2.6 " reads as 2.6.
    const double page = text.trimmed().toDouble();
    // Pages beyond what an NSInteger holds are as invalid as negative ones.
    if (text.isEmpty() || !std::isfinite(page) || page < 0 || page >= double(std::numeric_limits<qint32>::max()))
        return ZWFormat(QStringLiteral("// ** Invalid page specified in 'Show page' interaction: '%@'\n"),
                        QBTCommentSafeString(text));
    // std::round rounds halves away from zero, so 2.5 gives goToPage:3 and 2.4 gives goToPage:2;
    // the qint64 cast matches the %ld format.
    return ZWFormat(QStringLiteral("[(id)%@ goToPage:%ld];\n"), target, qint64(std::round(page)));
}

// --- Android

std::optional<QVariantMap> QBTNestingContainerClipExport::exportAsStandardAndroidWidgetWithExporter(
    QBTAppExporter* exporter, const QString& varName, ZWError*)
{
    // Without a stencil, an exporter or a class name for the stencil, the init string stays empty
    // and the layout gets no child.
    QString init = QStringLiteral("");
    if (const std::shared_ptr<QBTFragment> stencil = m_clip.nestedFragment(); stencil && exporter) {
        // The stencil's view is constructed with the fragment and added to the layout found by the
        // var's id.
        if (const QString className = exporter->classNameForFragment(stencil.get()); !className.isEmpty())
            init = ZWFormat(QStringLiteral("((RelativeLayout) rootView.findViewById(R.id.%@)).addView(new %@(fragment));\n"),
                            varName, androidStencilViewClassName(className));
    }
    // No XML attributes are given for the layout.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("RelativeLayout")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QStringLiteral("")},
                       {kQBTAppExportKey_ViewInitString, init}};
}
