/*
 * Builds the platform code for a loading indicator. On iOS it is a UIActivityIndicatorView whose
 * style depends on its height and whose colour comes from the clip's first dot. On Android it is
 * an indeterminate ProgressBar that starts invisible. On the web the exporter must also offer
 * QBTWebExportServices: the method adds the shared style sheet, then writes a JSX fragment. That
 * fragment switches a CSS class on `appActions.isLoading()` to show and spin an SVG circle. Each
 * export returns a QVariantMap under keys the calling exporter reads.
 */
#include "QBTProgressIndicatorClipExport.h"

#include "QBTAppExporter.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTTextClipBaseExport.h"
#include "QBTWebExportServices.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

// The circle below is sized to this 50×50 box. The dash keyframes stretch the visible arc from 1
// to 89 units while shifting the offset to −124, so the arc grows and travels as the whole element
// rotates.
const char* const QBTProgressIndicatorClipExport::kWebAppCSS = R"(.circularProgressIndicator {
    position: relative;
    width: 50px;
    height: 50px;
    display: none;
}
.circularProgressIndicator-active {
    animation: rotate 2s linear infinite;
    display: inline;
}
.circularProgress-animatedPath {
    stroke-dasharray: 1,200;
    stroke-dashoffset: 0;
    animation: circularProgress-dash 1.5s ease-in-out infinite;
    stroke-linecap: round;
}
@keyframes rotate{
    100%{
    transform: rotate(360deg);
    }
}
@keyframes circularProgress-dash{
    0%{
        stroke-dasharray: 1,200;
        stroke-dashoffset: 0;
    }
    50%{
        stroke-dasharray: 89,200;
        stroke-dashoffset: -35;
    }
    100%{
        stroke-dasharray: 89,200;
        stroke-dashoffset: -124;
    }
}

)";

// The clip is kept as its concrete type so the exports can read the dot colour, the resolved
// colour and the input-blocking flag.
QBTProgressIndicatorClipExport::QBTProgressIndicatorClipExport(QBTProgressIndicatorClip& clip)
    : QBTClipBaseElementExport(clip), m_clip(clip)
{
}

std::optional<QVariantMap> QBTProgressIndicatorClipExport::exportAsStandardIOS7ControlWithExporter(QBTAppExporter*,
                                                                                                   const QString& varName,
                                                                                                   ZWError*)
{
    // The size test runs in the generated app, not here. For example, a 37-point-high view gets
    // WhiteLarge and a 20-point one gets White. `varName` fills the first three slots and the
    // colour expression fills the fourth.
    const QString init = ZWFormat(
        QStringLiteral("%@.activityIndicatorViewStyle = (%@.frame.size.height > 22.0) ? "
                       "UIActivityIndicatorViewStyleWhiteLarge : UIActivityIndicatorViewStyleWhite;\n%@.color = %@;\n"),
        varName, varName, varName, QBTIOSColorExpression(m_clip.firstDotColor()));
    // The exporter creates a view of the named class and adds the init string to the code that
    // sets it up.
    return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UIActivityIndicatorView")},
                       {kQBTAppExportKey_ViewInitString, init}};
}

std::optional<QString> QBTProgressIndicatorClipExport::writeIOSColorUpdateCodeWithExporter(QBTAppExporter*,
                                                                                           const QString& clipVarName,
                                                                                           const QString& sourceVarName)
{
    // The source variable is assigned unconverted, so it must already name a UIColor expression.
    return ZWFormat(QStringLiteral("self.%@.color = %@;\n"), clipVarName, sourceVarName);
}

std::optional<QVariantMap> QBTProgressIndicatorClipExport::exportAsStandardAndroidWidgetWithExporter(
    QBTAppExporter*, const QString& varName, ZWError*)
{
    // INVISIBLE rather than GONE keeps the spinner's layout space while it is hidden, so showing
    // it later does not shift its neighbours.
    return QVariantMap{
        {kQBTAppExportKey_ViewClassName, QStringLiteral("ProgressBar")},
        {kQBTAppExportKey_ViewLayoutXMLAttrs,
         QStringLiteral("style=\"?android:attr/progressBarStyle\"\nandroid:layout_width=\"wrap_content\"\n"
                        "android:layout_height=\"wrap_content\"\nandroid:indeterminate=\"true\"\n")},
        {kQBTAppExportKey_ViewInitString, ZWFormat(QStringLiteral("%@.setVisibility(View.INVISIBLE);\n"), varName)}};
}

std::optional<QVariantMap> QBTProgressIndicatorClipExport::exportAsReactWebJSXWithExporter(QBTAppExporter* exporter,
                                                                                           const QString&, ZWError*)
{
    // The web description needs the style-sheet service, which only exporters that implement
    // QBTWebExportServices provide.
    auto* services = dynamic_cast<QBTWebExportServices*>(exporter);
    if (!services) {
        ZWLog(QStringLiteral("** %s: the exporter writes no web app"), QBT_EXPORT_METHOD_NAME);
        // The error output is left unset; the log line is the only trace of the failure.
        return std::nullopt;
    }
    // The CSS goes in before the JSX is built so that the classes the fragment names exist in the
    // app's style sheet.
    services->appendToAppCSS(QString::fromUtf8(kWebAppCSS), m_clip.className());

    // The clip's name, passed through the exporter's sanitizer, gives the JSX local variable that
    // holds the class string.
    const QString cssClass =
        ZWFormat(QStringLiteral("cssClass_%@"), QBTAppExporter::sanitizeNameForSourceCode(m_clip.name()));
    // The generated render code starts from the base class, which is `display: none`. It adds the
    // active class, which shows and rotates the circle, only while `isLoading()` is true at render
    // time.
    const QString decls = ZWFormat(QStringLiteral("let %@ = 'circularProgressIndicator';\n"
                                                  "if (this.props.appActions.isLoading()) \n"
                                                  "  %@ += ' circularProgressIndicator-active';\n"),
                                   cssClass, cssClass);
    // The fallback colour is RGBA(0,0,1,1), which is opaque blue. The colour is written as an HTML
    // sRGB string into the inline stroke style.
    const QString color = m_clip.resolvedColor(ZWColor::colorWithRGBA(0, 0, 1, 1)).htmlFormattedSRGBString();
    // With cx = cy = 25 the circle is centred in the 50×50 box. With r = 17 its circumference is
    // about 2π·17 ≈ 106.8, so an 89-unit dash covers most of the ring. The 200 in the dash array
    // is longer than the ring, so only one dash shows.
    QString contents = ZWFormat(
        QStringLiteral("<svg className={%@}>\n  <circle className=\"circularProgress-animatedPath\" style={{stroke: "
                       "'%@'}} cx=\"25\" cy=\"25\" r=\"17\" fill=\"none\" strokeWidth=\"3\" strokeMiterlimit=\"10\" "
                       "/>\n</svg>\n"),
        cssClass, color);
    // The overlay is emitted only for clips that block input, and it renders only while loading,
    // so it never covers the screen when idle.
    if (m_clip.blocksUserInput())
        contents += QStringLiteral("{this.props.appActions.isLoading() ? <div className='blockInputOverlay' /> : null}\n");
    // The fragment is wrapped in a plain `div` with no attributes. The local declarations must
    // precede the contents because the contents read the class variable.
    return QVariantMap{{QStringLiteral("jsxRootElement"), QStringLiteral("div")},
                       {QStringLiteral("jsxRootElementAttributes"), QString(QLatin1String(""))},
                       {QStringLiteral("jsxLocalVarDecls"), decls},
                       {QStringLiteral("jsxRootContents"), contents}};
}
