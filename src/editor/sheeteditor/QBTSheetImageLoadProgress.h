#pragma once

#include "QBTSheetImageLoader.h"

#include <QPointer>
#include <memory>

#include <QProgressDialog>
class QWidget;

// The sheet editor's picture loads under a progress dialog: "Loading pictures…" with a bar of the loads
// ended and Cancel, which aborts them (the rows are then not applied).
class QBTSheetImageLoadProgress : public QBTSheetImageLoading {
public:
    explicit QBTSheetImageLoadProgress(QWidget* window);
    ~QBTSheetImageLoadProgress() override;

    QBTSheetImageLoader& loader() { return *m_loader; }
    QProgressDialog* dialog() const { return m_dialog; }

    void loadImages(const QStringList& urls, Completion completion) override;

private:
    QPointer<QWidget> m_window;
    std::unique_ptr<QBTSheetImageLoader> m_loader;
    QPointer<QProgressDialog> m_dialog;
};
