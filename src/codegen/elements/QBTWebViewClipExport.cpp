/*
 * Writes the web content element into generated apps: a WKWebView on iOS, a WebView on Android and
 * an iframe in React JSX. Both native exports build their start-up code the same way. folderPage
 * decides whether the element shows an asset folder's index page, where the copied folder lives
 * and whether its index name stays inside it; otherwise a non-empty address is loaded directly.
 * The "setURL" action, data-slot updates and data-sheet columns each produce one load call on the
 * view's variable. Action arguments are percent-escaped and then quoted as a string literal of the
 * target language.
 */
#include "QBTWebViewClipExport.h"

#include "QBTAppExporter.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTWebViewClip.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <QUrl>

namespace webviewclipexport_impl {

// The text of an action's argument: an object's description, a value's text, "" without an argument.
QString argumentText(const QVariant& argument)
{
    // Checked first, so an argument holding a ZWObject gives its description text instead of
    // QVariant's own conversion.
    if (const ZWObjectPtr object = ZWObjectFromVariant<ZWObject>(argument))
        return object->description();
    // An invalid QVariant (no argument) gives an empty string; any other value gives QVariant's
    // text conversion, e.g. the number 3 gives "3".
    return argument.isValid() ? argument.toString() : QString(QLatin1String(""));
}

// Written into the generated code as a comment in place of the load call. The first %@ is the
// index name and the second the folder name; the callers pass both through QBTCommentSafeString.
const QString kConfinementWarning =
    QStringLiteral("// CODEGEN WARNING: index file '%@' of asset folder '%@' is not inside the folder, nothing is loaded\n");

} // namespace webviewclipexport_impl

// Keeps a reference to the model clip, so the clip must outlive this writer.
QBTWebViewClipExport::QBTWebViewClipExport(QBTWebViewClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

// Both content-update answers come from the model's settings; the writers below only produce the
// load code for the slot's value.
bool QBTWebViewClipExport::updatesContentFromDataSlot() const
{
    return m_clip.updatesContentFromDataSlot();
}

QString QBTWebViewClipExport::contentUpdateSourceDataSlotName() const
{
    return m_clip.contentUpdateSourceDataSlotName();
}

QString QBTWebViewClipExport::percentEscapedURLText(const QString& text)
{
    // The reserved characters of URL syntax and "#" stay; everything else outside the unreserved set
    // (spaces, quotes, "%", characters beyond ASCII as UTF-8) becomes an escape.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(":/?#[]@!$&'()*+,;=")));
}

// Answers false unless the embed type is asset folder and the folder node exists with a non-empty
// path. In that case the out-parameters are left untouched, so callers preset them.
bool QBTWebViewClipExport::folderPage(QBTAppExporter* exporter, QString* folderName, QString* resourceDir,
                                      QString* indexName, bool* confined) const
{
    const std::shared_ptr<QBTAssetFolderNode> folder = m_clip.assetFolderNode();
    if (m_clip.webEmbedType() != QBTWebEmbedTypeAssetFolder || !folder || folder->folderPath().isEmpty())
        return false;
    *folderName = folder->name();
    // The resource directory comes from the folder's own export writer when there is an exporter
    // and a writer; otherwise it falls back to the folder name. For confinement the name must pass
    // ZWIsSafeRelativePath, and when the folder exists on disk ZWConfinePath must also place it
    // inside the folder; when the folder is absent from disk, only the first test decides.
    const auto writer = exporter ? QBTExportWriterFor<QBTAssetFolderNodeExport>(*folder, exporter) : nullptr;
    *resourceDir = writer ? writer->resourceDirNameForExporter(*exporter) : folder->name();
    *indexName = m_clip.effectiveIndexFileName();
    // The index name is the designer's text: the generated app must not read outside its folder.
    *confined = ZWIsSafeRelativePath(*indexName) &&
                (!QFileInfo::exists(folder->folderPath()) || !ZWConfinePath(folder->folderPath(), *indexName).isEmpty());
    return true;
}

// Logs every call, then writes code only for the set-URL action. The argument's text is
// percent-escaped first and then made an Objective-C string literal, so "a b" loads "a%20b". The
// caller clip and caller variable are not used.
QString QBTWebViewClipExport::writeIOSActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject,
    const std::shared_ptr<QBTClipBaseElement>&, QBTAppExporter*, const QString& varName, const QString&)
{
    ZWLog(QStringLiteral("writing webview action '%@', arg %@"), action ? action->identifier() : QString(),
          webviewclipexport_impl::argumentText(argumentObject));
    if (!action || action->identifier() != QBTWebViewClip::kSetURLActionId)
        return QString();
    return ZWFormat(QStringLiteral("[%@ loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:@\"%@\"]]];\n"),
                    varName,
                    QBTObjCStringLiteralText(percentEscapedURLText(webviewclipexport_impl::argumentText(argumentObject))));
}

// Same flow as the iOS writer, using WebView.loadUrl in Java; a null action or any other
// identifier gives an empty string.
QString QBTWebViewClipExport::writeAndroidActionMethodForPublishedCustomInteractEventAction(
    const std::shared_ptr<QBTCustomInteractEventAction>& action, const QVariant& argumentObject, QBTAppExporter*,
    const QString& varName)
{
    ZWLog(QStringLiteral("writing webview action '%@', arg %@"), action ? action->identifier() : QString(),
          webviewclipexport_impl::argumentText(argumentObject));
    if (!action || action->identifier() != QBTWebViewClip::kSetURLActionId)
        return QString();
    return ZWFormat(QStringLiteral("%@.loadUrl(\"%@\");\n"), varName,
                    QBTJavaStringLiteralText(percentEscapedURLText(webviewclipexport_impl::argumentText(argumentObject))));
}

// --- iOS

std::optional<QVariantMap> QBTWebViewClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter* exporter,
                                                                                         const QString& varName,
                                                                                         ZWError*)
{
    const QString& v = varName;
    // A clear, non-opaque background lets whatever lies behind the view show until the page draws.
    QString init = ZWFormat(QStringLiteral("%@.backgroundColor = [UIColor clearColor];\n%@.opaque = NO;\n"), v, v);
    QString folderName, resourceDir, indexName;
    // Preset because folderPage leaves its outputs unset when it answers false.
    bool confined = false;
    if (folderPage(exporter, &folderName, &resourceDir, &indexName, &confined)) {
        init += ZWFormat(QStringLiteral("\n// Load embedded web content from asset folder '%@'\n"),
                         QBTCommentSafeString(folderName));
        // An index name that fails the confinement check gets only the warning comment and no load
        // call.
        if (!confined) {
            init += ZWFormat(webviewclipexport_impl::kConfinementWarning, QBTCommentSafeString(indexName),
                             QBTCommentSafeString(folderName));
        } else {
            // pathForResource:ofType: takes the name and the extension separately. The last dot
            // counts as a separator only when it lies after the last slash with at least one
            // character before it in that component. So "pages/index.html" gives resource
            // "pages/index" and type "html", while ".htaccess" (dot 0, slash -1) and "v1.2/readme"
            // (dot 2, slash 4) keep the whole name with an empty type.
            const qsizetype dot = indexName.lastIndexOf(QLatin1Char('.'));
            const qsizetype slash = indexName.lastIndexOf(QLatin1Char('/'));
            const bool hasExtension = dot > slash + 1;
            const QString resource = hasExtension ? indexName.left(dot) : indexName;
            const QString type = hasExtension ? indexName.mid(dot + 1) : QString(QLatin1String(""));
            init += ZWFormat(QStringLiteral("[%@ loadRequest:[NSURLRequest requestWithURL:[NSURL fileURLWithPath:[[NSBundle "
                                            "mainBundle] pathForResource:@\"%@\" ofType:@\"%@\" inDirectory:@\"%@\"]]]];\n"),
                             v, QBTObjCStringLiteralText(resource), QBTObjCStringLiteralText(type),
                             QBTObjCStringLiteralText(resourceDir));
        }
    } else if (m_clip.webEmbedType() != QBTWebEmbedTypeAssetFolder && !m_clip.webURLText().isEmpty()) {
        // A folder page without its folder loads nothing, as the canvas shows nothing.
        init += ZWFormat(QStringLiteral("[%@ loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:@\"%@\"]]];\n"), v,
                         QBTObjCStringLiteralText(m_clip.webURLText()));
    }
    // The exporter receives the view class, the init code and the WebKit import that the
    // declaration needs.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("WKWebView")},
                       {kQBTAppExportKey_ViewInitString, init},
                       {kQBTAppExportKey_ViewObjCImports, QStringList{QStringLiteral("<WebKit/WebKit.h>")}}};
}

std::optional<QString> QBTWebViewClipExport::writeIOSContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                   const QString& clipVarName,
                                                                                   const QString& sourceVarName)
{
    // sourceVarName is written as an expression, not a literal. It must name a string in the
    // generated code, and that string is used as the URL without escaping.
    return ZWFormat(QStringLiteral("[%@ loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:%@]]];\n"),
                    clipVarName, sourceVarName);
}

std::optional<QString> QBTWebViewClipExport::writeIOSTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // Loads only when the column's type variable equals "text"; any other type leaves the view as
    // it was.
    return ZWFormat(QStringLiteral("if ([%@ isEqual:@\"text\"]) {\n"), typeVarName) +
           ZWFormat(QStringLiteral("    [%@ loadRequest:[NSURLRequest requestWithURL:[NSURL URLWithString:%@]]];\n"),
                    clipVarName, valueVarName) +
           QStringLiteral("}\n");
}

// --- Android

std::optional<QVariantMap> QBTWebViewClipExport::exportAsStandardAndroidWidgetWithExporter(QBTAppExporter* exporter,
                                                                                           const QString& varName,
                                                                                           ZWError*)
{
    const QString& v = varName;
    // JavaScript is enabled, and a plain WebViewClient is set so that followed links load inside
    // the view.
    QString init = ZWFormat(QStringLiteral("%@.getSettings().setJavaScriptEnabled(true);\n%@.setWebViewClient(new "
                                           "android.webkit.WebViewClient());  // prevent opening link in a browser.\n"),
                            v, v);
    QString folderName, resourceDir, indexName;
    bool confined = false;
    if (folderPage(exporter, &folderName, &resourceDir, &indexName, &confined)) {
        init += ZWFormat(QStringLiteral("\n// Load embedded web content from asset folder '%@'\n"),
                         QBTCommentSafeString(folderName));
        if (!confined)
            init += ZWFormat(webviewclipexport_impl::kConfinementWarning, QBTCommentSafeString(indexName),
                             QBTCommentSafeString(folderName));
        else
            init += ZWFormat(QStringLiteral("%@.loadUrl(\"file:///android_asset/%@/%@\");\n"), v,
                             QBTJavaStringLiteralText(resourceDir), QBTJavaStringLiteralText(indexName));
    } else if (m_clip.webEmbedType() != QBTWebEmbedTypeAssetFolder && !m_clip.webURLText().isEmpty()) {
        // A folder page without its folder loads nothing, as the canvas shows nothing.
        init += ZWFormat(QStringLiteral("%@.loadUrl(\"%@\");\n"), v, QBTJavaStringLiteralText(m_clip.webURLText()));
    }
    // The layout-attribute string is empty; all setup is in the init code.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("WebView")},
                       {kQBTAppExportKey_ViewLayoutXMLAttrs, QString(QLatin1String(""))},
                       {kQBTAppExportKey_ViewInitString, init}};
}

std::optional<QString> QBTWebViewClipExport::writeAndroidContentUpdateCodeWithExporter(QBTAppExporter*,
                                                                                       const QString& clipVarName,
                                                                                       const QString& sourceVarName)
{
    // The source variable is cast to String for loadUrl, so at run time it must hold a String or
    // null.
    return ZWFormat(QStringLiteral("%@.loadUrl((String) %@);\n"), clipVarName, sourceVarName);
}

std::optional<QString> QBTWebViewClipExport::writeAndroidTakeValuesFromDataSheetCodeWithExporter(
    QBTAppExporter*, const QString& clipVarName, const QString& valueVarName, const QString& typeVarName, const QString&)
{
    // The value's null test comes before the type comparison, so a missing value skips the load;
    // the type is compared with equals.
    return ZWFormat(QStringLiteral("if (%@ != null && %@.equals(\"text\")) {\n"), valueVarName, typeVarName) +
           ZWFormat(QStringLiteral("    %@.loadUrl((String) %@);\n"), clipVarName, valueVarName) + QStringLiteral("}\n");
}

// --- web

std::optional<QVariantMap> QBTWebViewClipExport::exportAsReactWebJSXWithExporter(QBTAppExporter*, const QString&,
                                                                                ZWError*)
{
    // The address as a JSX string expression, so that no quote or brace in it ends the attribute.
    return QVariantMap{{QStringLiteral("jsxRootElement"), QStringLiteral("iframe")},
                       {QStringLiteral("jsxRootElementAttributes"),
                        ZWFormat(QStringLiteral("src={\"%@\"}"), QBTJavaScriptStringLiteralText(m_clip.webURLText()))}};
}
