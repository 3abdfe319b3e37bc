/*
 * Puts data on and reads data from the application's clipboard as MIME data, one format per type.
 * Every call first finds the clipboard through generalClipboard, which gives none unless the
 * running application is a QGuiApplication, so writes are then dropped and reads come back empty.
 */
#include "QBTSystemPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* generalClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

void QBTSystemPasteboard::declareAndSetData(const QString& type, const QByteArray& data)
{
    if (QClipboard* clipboard = generalClipboard()) {
        // Each write replaces the whole clipboard with a fresh QMimeData holding only this type,
        // and the clipboard takes ownership of it.
        auto* mime = new QMimeData;
        mime->setData(type, data);
        clipboard->setMimeData(mime);
    }
}

bool QBTSystemPasteboard::hasType(const QString& type) const
{
    const QClipboard* clipboard = generalClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasFormat(type);
}

QByteArray QBTSystemPasteboard::dataForType(const QString& type) const
{
    const QClipboard* clipboard = generalClipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime ? mime->data(type) : QByteArray();
}
