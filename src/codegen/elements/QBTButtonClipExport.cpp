/*
 * Shared helpers of the button export: which styles show a title or an icon, the background colour
 * its style picks, and the icon written to a temporary PNG file that the Android writer turns into
 * drawable assets.
 */
#include "QBTButtonClipExport.h"

#include "QBTAppExporter.h"
#include "QBTButtonClip.h"
#include "QBTCodeGenHelpers.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

QBTButtonClipExport::QBTButtonClipExport(QBTButtonClip& clip) : QBTClipBaseElementExport(clip), m_clip(clip) {}

bool QBTButtonClipExport::exportsTitle() const
{
    return m_clip.buttonStyle() == QBTButtonStyleText || m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon;
}

bool QBTButtonClipExport::exportsIcon() const
{
    return m_clip.buttonStyle() == QBTButtonStyleIcon || m_clip.buttonStyle() == QBTButtonStyleTitleAndIcon;
}

ZWColor QBTButtonClipExport::exportBackgroundColor() const
{
    switch (m_clip.backgroundColorStyle()) {
    case QBTButtonBackgroundColorNone:
        return ZWColor();
    case QBTButtonBackgroundColorTheme:
        return m_clip.appColorForClipColorType(QBTClipColorTypeHighlight);
    case QBTButtonBackgroundColorDataSlot:
        return m_clip.dataSlotColor(m_clip.backgroundColorDataSlot());
    // The custom style and any other style use the custom background colour.
    default:
        return m_clip.customBackgroundColor();
    }
}

QString QBTButtonClipExport::writeIconToTemporaryFile(QBTAppExporter& exporter, const QString& methodName,
                                                      const std::shared_ptr<ZWKMPixelBuffer>& icon) const
{
    ZWError error;
    const QString path = icon && icon->kmPixelBuffer() ? exporter.temporaryFilePath(QStringLiteral("png"), &error) : QString();
    // A path is requested only when there is a pixel buffer; a missing path or a failed write is
    // logged with the method name and gives an empty path.
    if (path.isEmpty() || !QBTWritePixbufAsPNG(icon->kmPixelBuffer(), path, &error)) {
        ZWLog(QStringLiteral("** %s, '%@': could not write image asset"), methodName, m_clip.name());
        return QString();
    }
    return path;
}
