/*
 * Implements the recording web exporter. Each override first appends its operation and argument to
 * `calls`, then returns fixed JavaScript text built from that argument. The go-to target writer
 * reuses classNameForFragment for ordinary nodes, so one such target records two calls, its own
 * first. Names pass through sanitizeNameForSourceCode before they become identifiers, and through
 * QBTJavaScriptStringLiteralText before they sit inside quotes.
 */
#include "PlinthWebExporterDouble.h"

#include "QBTCodeGenHelpers.h"
#include "QBTExportRegistration.h"
#include "QBTFragment.h"
#include "QBTSwitchNode.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

PlinthWebExporterDouble::PlinthWebExporterDouble()
{
    // The constructor registers the export writers, so a test has them as soon as it makes the
    // double.
    QBTExportRegisterWriters();
}

QString PlinthWebExporterDouble::classNameForFragment(const TBNNode* fragment)
{
    calls.append(ZWFormat(QStringLiteral("classNameForFragment(%@)"), fragment ? fragment->name() : QStringLiteral("(null)")));
    // A null pointer also fails the cast, so null, non-fragment and listed nodes all answer an
    // empty name. Only the record still shows "(null)".
    if (!dynamic_cast<const QBTFragment*>(fragment) || withoutComponent.contains(fragment))
        return QString();
    // For example, a fragment whose sanitized name is "home" gives "HomeScreen". An empty
    // sanitized name skips the upper-casing and gives just "Screen".
    QString name = sanitizeNameForSourceCode(fragment->name());
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + QStringLiteral("Screen");
}

QString PlinthWebExporterDouble::writeTransitionTargetCodeForProjectObject(const ZWObjectPtr& target,
                                                                           ZWOrderedMap* otherMethods,
                                                                           bool declareOtherMethodsInLocalScope,
                                                                           bool referenceDataSlotsDirectly)
{
    const auto* node = dynamic_cast<const TBNNode*>(target.get());
    // The two flags only appear in the record, as YES or NO. Neither changes the text that is
    // returned.
    calls.append(ZWFormat(QStringLiteral("writeTransitionTargetCodeForProjectObject(%@, %@, %@)"),
                          node ? node->name() : QStringLiteral("(null)"),
                          declareOtherMethodsInLocalScope ? QStringLiteral("YES") : QStringLiteral("NO"),
                          referenceDataSlotsDirectly ? QStringLiteral("YES") : QStringLiteral("NO")));
    // A null target fails this cast as well and falls through to the quoted branch, where
    // classNameForFragment answers empty and the result is ''.
    if (dynamic_cast<const QBTSwitchNode*>(node)) {
        const QString method = ZWFormat(QStringLiteral("screenForSwitch_%@"), sanitizeNameForSourceCode(node->name()));
        // The helper's source goes into the map together with its method name, and its body always
        // answers 'HomeScreen'. With a null map, only the call expression is returned, with no
        // method written behind it.
        if (otherMethods)
            otherMethods->setValue(ZWFormat(QStringLiteral("%@ = () => {\n  return 'HomeScreen';\n}\n"), method), method);
        return ZWFormat(QStringLiteral("this.%@()"), method);
    }
    // For example, a screen named "home" gives 'HomeScreen'. A node listed in `withoutComponent`
    // gives ''.
    return ZWFormat(QStringLiteral("'%@'"), QBTJavaScriptStringLiteralText(classNameForFragment(node)));
}

QString PlinthWebExporterDouble::propertyAccessForPropName(const QString& propName)
{
    calls.append(ZWFormat(QStringLiteral("propertyAccessForPropName(%@)"), propName));
    // The name is used verbatim, with no escaping and no bracket form, so a test sees exactly the
    // name it passed.
    return QStringLiteral(".") + propName;
}

QString PlinthWebExporterDouble::_writeDataAccessForDataSheetNamed(const QString& sheetName)
{
    calls.append(ZWFormat(QStringLiteral("_writeDataAccessForDataSheetNamed(%@)"), sheetName));
    return ZWFormat(QStringLiteral("this.props.appActions.dataSheets['%@']"), QBTJavaScriptStringLiteralText(sheetName));
}

QString PlinthWebExporterDouble::_writeDataAccessForDataSlotNamed(const QString& slotName)
{
    // This has the same shape as the sheet accessor, under dataSlots. Neither accessor checks that
    // the name exists.
    calls.append(ZWFormat(QStringLiteral("_writeDataAccessForDataSlotNamed(%@)"), slotName));
    return ZWFormat(QStringLiteral("this.props.appActions.dataSlots['%@']"), QBTJavaScriptStringLiteralText(slotName));
}

void PlinthWebExporterDouble::appendToAppCSS(const QString& css, const QString& coalescingId)
{
    calls.append(ZWFormat(QStringLiteral("appendToAppCSS(%@)"), coalescingId));
    // The first CSS given for a coalescing id wins. Later calls with the same id are still
    // recorded in `calls` but leave the stored text unchanged.
    if (!appCSS.contains(coalescingId))
        appCSS.insert(coalescingId, css);
}
