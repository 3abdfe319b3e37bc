#pragma once

#include "QBTDataSheetWebService.h"
#include "QBTProjectNodeViewController.h"
#include "QBTProjectNode.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class QBTDataSheetLoadingProgressWindowController;
class QBTDataSheetNode;
struct QBTWebServiceAnswer;

// The content controller of a help bubble's block: buttons told apart by their tags (1 support chat,
// 2 help forum, 3 the maker's page, 4 plug-in store, 5 screenshots, 6 reload data sheets), all sent to
// openHelpLinkAction. The chat, store and pages go through QBTHelpBubbleServices.
//
// Reloading: every data sheet of the project fed by a web-service block starts one read per service
// (the first of its sheets met), unless that service is still pending; a read that does not start is
// not pending. While any service is pending the progress sheet shows on the help block's own document
// window. An answer's rows (the first 100, its pictures fetched over http and https first) go to every
// sheet of that service with the columns in the key order of the first row; each sheet posts the graph's
// change with "modifiedNode" and "modifiedOutsideEditor". Each answer is one undo step, "Reload Data
// Sheets". When the last pending service has ended, one alert names the services that answered with an
// error, the reads that did not start and the answers cut to 100 rows.
class QBTHelpBubbleNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "HelpBubbleNodeEmb"
    static const QString kReloadActionName;  // "Reload Data Sheets"
    static const QString kActiveTextColor;   // "rgba(251, 248, 240, 0.66)"
    static constexpr int kImageTimeoutMs = 10000;
    static constexpr qint64 kMaximumImageBytes = 10 * 1024 * 1024;
    static void registerInterfaceFile();

    explicit QBTHelpBubbleNodeViewController(const QString& interfaceFileName);
    ~QBTHelpBubbleNodeViewController() override;
    QString controllerClassName() const override { return QStringLiteral("QBTHelpBubbleNodeViewController"); }

    // The button of a tag (1 … 6), and the texts the block shows.
    QAbstractButton* buttonWithTag(int tag) const;
    QList<QLabel*> activeTextFields() const;

    void openHelpLinkAction(int tag, QObject* sender);
    void reloadDataSheetsAction();
    // The answer of a read this controller started.
    void scriptedWebServiceDidReadDataSheet(QBTDataSheetWebService& service, const std::optional<ZWError>& error,
                                            const std::optional<QBTSheetRows>& rowData);

    // The services whose read has started and not ended (their pictures included).
    QList<QBTProjectNodePtr> awaitingWebServices() const;
    QBTDataSheetLoadingProgressWindowController* progressWindowController() const { return m_progressWinCtrl.get(); }
    // The time a picture may take (tests shorten it).
    void setImageTimeoutMs(int milliseconds) { m_imageTimeoutMs = milliseconds; }

private:
    struct Awaiting {
        std::weak_ptr<QBTProjectNode> node;
        QBTDataSheetWebService* service = nullptr;
    };
    class LoadDelegate;

    bool isAwaiting(const QBTDataSheetWebService* service) const;
    void showProgress();
    // The service's read has ended (none: only the check): it leaves the pending set; when none is left
    // the progress sheet closes and one alert reports what went wrong.
    void readEnded(const QBTDataSheetWebService* service);
    void applyAnswer(const std::shared_ptr<QBTProjectNode>& serviceNode, const QBTWebServiceAnswer& answer,
                     const QHash<QString, QImage>& images);

    QList<Awaiting> m_awaiting;
    std::unique_ptr<QBTDataSheetLoadingProgressWindowController> m_progressWinCtrl;
    std::shared_ptr<LoadDelegate> m_loadDelegate;
    QStringList m_problems;
    QList<QPointer<QAbstractButton>> m_buttons;
    int m_imageTimeoutMs = kImageTimeoutMs;
    bool m_startingReads = false;
};
