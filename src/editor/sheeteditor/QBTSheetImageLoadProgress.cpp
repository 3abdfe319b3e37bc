/*
 * Puts the loads of a QBTSheetImageLoader under a window-modal progress dialog. Each loadImages
 * call replaces any earlier dialog, passes Cancel on to the loader and moves the bar as loads end.
 * When the loader finishes, the dialog is scheduled for deletion and the result is then handed to
 * the caller.
 */
#include "QBTSheetImageLoadProgress.h"

#include <QProgressDialog>

QBTSheetImageLoadProgress::QBTSheetImageLoadProgress(QWidget* window)
    : m_window(window), m_loader(std::make_unique<QBTSheetImageLoader>())
{
}

QBTSheetImageLoadProgress::~QBTSheetImageLoadProgress()
{
    delete m_dialog.data();
}

void QBTSheetImageLoadProgress::loadImages(const QStringList& urls, Completion completion)
{
    // A dialog left from an earlier call is deleted first; through the QPointer this does nothing
    // when there is none.
    delete m_dialog.data();
    m_dialog = new QProgressDialog(QStringLiteral("Loading pictures…"), QStringLiteral("Cancel"), 0, int(urls.size()), m_window);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // With auto-close and auto-reset off, reaching the maximum neither hides nor resets the
    // dialog, so only the completion removes it.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    QBTSheetImageLoader* loader = m_loader.get();
    QObject::connect(m_dialog, &QProgressDialog::canceled, loader, [loader] { loader->cancel(); });
    m_loader->setProgressHandler([this](int ended, int) {
        if (m_dialog)
            m_dialog->setValue(ended);
    });
    m_dialog->show();
    m_loader->loadImages(urls, [this, completion = std::move(completion)](std::optional<QHash<QString, QImage>> images) {
        if (m_dialog)
            m_dialog->deleteLater();
        if (completion)
            completion(std::move(images));
    });
}
