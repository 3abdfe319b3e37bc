#include "ZWDocument.h"

#include "ZWDocumentController.h"

#include <QFileInfo>

ZW_DEFINE_CLASS(ZWDocument, ZWObject)

ZWDocument::ZWDocument() = default;

ZWDocument::~ZWDocument() = default;

QString ZWDocument::displayName() const
{
    if (m_filePath.isEmpty())
        return QStringLiteral("Untitled");
    return QFileInfo(m_filePath).completeBaseName();
}

bool ZWDocument::readFromPath(const QString& path, const QString& type, ZWError* error)
{
    return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError,
                        QStringLiteral("The document “%1” could not be read: documents of type “%2” cannot be read.")
                            .arg(QFileInfo(path).fileName(), type),
                        {{QStringLiteral("path"), path}});
}

void ZWDocument::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (ZWDocumentController* controller = m_controller)
        controller->removeDocument(*this);
}
