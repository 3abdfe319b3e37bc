#pragma once

#include "ZWDocument.h"

#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

class QBTDocumentController;
class QBTWebPage;
class QBTWelcomeScreenWebScriptBridge;
class QBTWelcomeTopicsView;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The welcome window: a list of topics on the left and the selected topic on the right. The built-in
// topic "setup" checks whether Xcode and Android Zavira are installed; any other topic shows its web
// page, whose scripts reach the application as window.Tavrin. The window also makes new projects (an
// empty one, one with a single fixed-size screen, a component pack) and closes when it does.
//
// User defaults: "QBTWelcomeWindow::hideAtLaunch" (bool), "QBT::Welcome::fixedSizeProject::w" and
// "::h" (the last fixed size made). Notifications: "QBTWelcomeWindowControllerWasClosed" (no object)
// and "QBTDocumentWasCreatedFromWelcomeWindowController" (the new document, possibly none).
class QBTWelcomeWindowController : public QWidget {
    Q_OBJECT
public:
    using WebPageFactory = std::function<std::unique_ptr<QBTWebPage>()>;
    using TemplateDownloader = std::function<void(const QString& templateId, const QString& file, std::function<void()> done)>;

    explicit QBTWelcomeWindowController(QWidget* parent = nullptr);
    ~QBTWelcomeWindowController() override;

    // The one window of the run, made on first use.
    static QBTWelcomeWindowController* sharedWelcomeWindowController();
    static bool hasSharedWelcomeWindowController();
    // Destroys the shared window (tests).
    static void resetSharedForTesting();

    // What makes the web page (default: the web engine's), the browser opener (default: the desktop's)
    // and the template download (default: the store's). Tests install doubles; empty restores.
    static void setWebPageFactory(WebPageFactory factory);
    static void setBrowserOpener(std::function<void(const QUrl&)> opener);
    static void openInBrowser(const QUrl& url);
    void setTemplateDownloader(TemplateDownloader downloader) { m_templateDownloader = std::move(downloader); }
    void downloadTemplate(const QString& templateId, const QString& file, std::function<void()> done);
    // The document controller new projects go to (default: the application's).
    void setDocumentController(QBTDocumentController* controller) { m_documentController = controller; }
    QBTDocumentController* documentController() const;

    void setTopicDescriptions(const QVariantList& topics);
    QVariantList topicDescriptions() const { return m_topicDescriptions; }
    QVariantMap descriptorForCategory(const QString& category) const;

    void showStartTab();
    void showProjectTemplates();
    void showGettingStarted();
    void _showWindowWithCategory(const QString& category);
    void _showCategory(const QString& category);
    QString currentCategory() const { return m_currentCategory; }

    ZWDocumentPtr openEmptyDocument();
    void beginDownloadProgressSheet();
    void endDownloadProgressSheet();

    // Actions.
    void nextAction(int currentIndex);
    void selectTopicAction(QBTWelcomeTopicsView* sender);
    void toggleShowAtLaunchAction(bool on);
    void openXcodeDownloadAction();
    void openAndroidZaviraDownloadAction();
    void openAppleDevCenterAction();
    void openAndroidDeviceLinkAction();
    void createReactAppProjectAction();
    void createReactFixedSizeProjectAction();
    void createReactComponentPackProjectAction();
    void openReactHelpAction() {}

    // Outlets.
    QBTWelcomeTopicsView* topicsView() const { return m_topicsView; }
    QWidget* topicBox() const { return m_topicBox; }
    QProgressBar* progressInd() const { return m_progressInd; }
    QCheckBox* showAtLaunchCheckbox() const { return m_showAtLaunchCheckbox; }
    QWidget* setupView() const { return m_setupView; }
    QLabel* setupTopInfo() const { return m_setupTopInfo; }
    QLabel* setupToolsInfo_iOS() const { return m_setupToolsInfo_iOS; }
    QPushButton* setupToolsButton_iOS() const { return m_setupToolsButton_iOS; }
    QLabel* setupDeviceInfo_iOS() const { return m_setupDeviceInfo_iOS; }
    QPushButton* setupDeviceButton_iOS() const { return m_setupDeviceButton_iOS; }
    QLabel* setupToolsInfo_Android() const { return m_setupToolsInfo_Android; }
    QPushButton* setupToolsButton_Android() const { return m_setupToolsButton_Android; }
    QLabel* setupDeviceInfo_Android() const { return m_setupDeviceInfo_Android; }
    QPushButton* setupDeviceButton_Android() const { return m_setupDeviceButton_Android; }
    // The setup view's subview carrying `tag` (22: the iOS device group's frame, 32: Android's).
    QWidget* setupSubviewWithTag(int tag) const;
    QWidget* plinthworkView() const { return m_plinthworkView; }
    QLineEdit* plinthworkCustomW() const { return m_plinthworkCustomW; }
    QLineEdit* plinthworkCustomH() const { return m_plinthworkCustomH; }
    QPushButton* createEmptyButton() const { return m_createEmptyButton; }
    QPushButton* createFixedSizeButton() const { return m_createFixedSizeButton; }
    QPushButton* createComponentPackButton() const { return m_createComponentPackButton; }
    QPushButton* nextButton() const { return m_nextButton; }
    QBTWebPage* webPage() const { return m_webPage.get(); }
    QWidget* webView() const { return m_webView; }
    QDialog* downloadProgressSheet() const { return m_downloadProgressSheet; }
    QProgressBar* downloadProgressInd() const { return m_downloadProgressInd; }
    QBTWelcomeScreenWebScriptBridge* bridge() const { return m_bridge; }
    bool isProgressSpinning() const { return m_progressSpinning; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void awakeFromNib();
    void fillSetupView();
    void webViewDidClearWindowObject();
    void startProgress();
    void stopProgress();

    QVariantList m_topicDescriptions;
    QString m_currentCategory;
    QBTDocumentController* m_documentController = nullptr;
    TemplateDownloader m_templateDownloader;
    std::unique_ptr<QBTWebPage> m_webPage;
    QBTWelcomeScreenWebScriptBridge* m_bridge = nullptr;
    bool m_progressSpinning = false;
    bool m_observingClose = false;

    QBTWelcomeTopicsView* m_topicsView = nullptr;
    QWidget* m_topicBox = nullptr;
    QProgressBar* m_progressInd = nullptr;
    QCheckBox* m_showAtLaunchCheckbox = nullptr;
    QPushButton* m_nextButton = nullptr;
    QWidget* m_setupView = nullptr;
    QLabel* m_setupTopInfo = nullptr;
    QLabel* m_setupToolsInfo_iOS = nullptr;
    QPushButton* m_setupToolsButton_iOS = nullptr;
    QLabel* m_setupDeviceInfo_iOS = nullptr;
    QPushButton* m_setupDeviceButton_iOS = nullptr;
    QLabel* m_setupToolsInfo_Android = nullptr;
    QPushButton* m_setupToolsButton_Android = nullptr;
    QLabel* m_setupDeviceInfo_Android = nullptr;
    QPushButton* m_setupDeviceButton_Android = nullptr;
    QWidget* m_plinthworkView = nullptr;
    QLabel* m_plinthworkTopInfo = nullptr;
    QLineEdit* m_plinthworkCustomW = nullptr;
    QLineEdit* m_plinthworkCustomH = nullptr;
    QPushButton* m_createEmptyButton = nullptr;
    QPushButton* m_createFixedSizeButton = nullptr;
    QPushButton* m_createComponentPackButton = nullptr;
    QWidget* m_webView = nullptr;
    QDialog* m_downloadProgressSheet = nullptr;
    QProgressBar* m_downloadProgressInd = nullptr;
};
