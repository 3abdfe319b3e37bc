#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QBTPluginManagerBackgroundView;

// What receives the file URLs dropped onto a plug-in manager's background view.
class QBTPluginManagerBackgroundViewDelegate {
public:
    virtual ~QBTPluginManagerBackgroundViewDelegate() = default;
    // Answers whether plug-ins were installed and every dropped item was recognised.
    virtual bool backgroundViewDidReceiveDropOfURLs(const QList<QUrl>& urls) = 0;
};

// The drop target that covers the plug-in manager window: it takes file URLs with the copy operation
// and hands them to its delegate 0.1 seconds later on the main queue (the drop itself answers at once).
class QBTPluginManagerBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit QBTPluginManagerBackgroundView(QWidget* parent = nullptr);

    QBTPluginManagerBackgroundViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTPluginManagerBackgroundViewDelegate* delegate) { m_delegate = delegate; }

    // The local files among the dragged URLs (the only ones a drop takes).
    static QList<QUrl> fileURLsOf(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QBTPluginManagerBackgroundViewDelegate* m_delegate = nullptr;
};
