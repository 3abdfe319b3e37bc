/*
 * Builds the generated class names of elements that write their own view class, from the screen's
 * class name and the element's variable name. The iOS name first asks the element's export writer
 * for a coalesced name and falls back to the plain pattern; the Android name always follows the
 * plain pattern.
 */
#include "QBTCustomViewClassNames.h"

#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "ZWStringFormat.h"

namespace {

// The text before the last occurrence of `word`, or all of it.
QString beforeLast(const QString& text, const QString& word)
{
    // Only the last occurrence is cut: "HomeViewControllerViewController" gives
    // "HomeViewController".
    const qsizetype at = text.lastIndexOf(word);
    return at < 0 ? text : text.left(at);
}

// The variable name without `prefix` when it starts with it, first letter upper-cased.
QString capitalisedWithout(const QString& varName, const QString& prefix)
{
    // The prefix is matched as text, not as a word: "element" without "elem" gives "Ent". An empty
    // rest gives an empty text.
    const QString rest = varName.startsWith(prefix) ? varName.mid(prefix.size()) : varName;
    return rest.left(1).toUpper() + rest.mid(1);
}

} // namespace

QString QBTIOSClassNameBase(const QString& viewControllerClassName)
{
    return beforeLast(viewControllerClassName, QStringLiteral("ViewController"));
}

QString QBTCustomIOSViewClassName(const QBTClipBaseElement& element, const QString& viewControllerClassName,
                                  const QString& varName)
{
    const QString base = QBTIOSClassNameBase(viewControllerClassName);
    // The writer is made without an exporter (nullptr). The prefix is the first three characters
    // of the base, for example "Hom" for HomeViewController.
    const QString coalesced =
        QBTElementExportWriter(element, nullptr)->coalescedExportIOSClassNameWithPrefix(base.left(3));
    if (!coalesced.isEmpty())
        return coalesced;
    return QBTPlainIOSViewClassName(viewControllerClassName, varName);
}

QString QBTPlainIOSViewClassName(const QString& viewControllerClassName, const QString& varName)
{
    return ZWFormat(QStringLiteral("%@%@View"), QBTIOSClassNameBase(viewControllerClassName),
                    capitalisedWithout(varName, QStringLiteral("elem")));
}

QString QBTAndroidClassNameBase(const QString& fragmentClassName)
{
    return beforeLast(fragmentClassName, QStringLiteral("Fragment"));
}

QString QBTCustomAndroidViewClassName(const QBTClipBaseElement& element, const QString& fragmentClassName,
                                      const QString& varName)
{
    // A non-visual element gets no "View" suffix: mTimer on HomeFragment gives HomeTimer.
    return ZWFormat(QStringLiteral("%@%@%@"), QBTAndroidClassNameBase(fragmentClassName),
                    capitalisedWithout(varName, QStringLiteral("m")),
                    element.isNonVisualElement() ? QStringLiteral("") : QStringLiteral("View"));
}
