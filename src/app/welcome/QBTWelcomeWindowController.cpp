/*
 * Builds and runs the welcome window, which has a topic list on the left and a content box on the
 * right. The box holds either a native setup page (tool checks and new-project buttons) or a web
 * page for the other topics. One shared instance lives in a static slot. Construction calls
 * buildWindow and then awakeFromNib, which creates the web page (through an optional factory),
 * installs the script bridge, loads the default topic and shows the setup category. Topic clicks,
 * Next and the show methods all go through _showCategory, which swaps the box's content. The
 * new-project buttons open an untitled document, post a notification and close the window.
 */
#include "QBTWelcomeWindowController.h"

#include "QBTApplication.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindowController.h"
#include "QBTExternalApplications.h"
#include "QBTWebEnginePage.h"
#include "QBTWebPage.h"
#include "QBTWebStatusLink.h"
#include "QBTWelcomeScreenWebScriptBridge.h"
#include "QBTWelcomeSites.h"
#include "QBTWelcomeTopicsView.h"
#include "ZWApplicationDelegate.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWUserDefaults.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <execinfo.h>
#include <iterator>
#include <exception>
#include <typeinfo>

namespace welcomewindow {

// Stores the inverse of the checkbox: true means the window is hidden at launch.
const QString kHideAtLaunchKey = QStringLiteral("QBTWelcomeWindow::hideAtLaunch");
// createReactFixedSizeProjectAction writes the width and height under these two keys before it
// opens the empty document.
const QString kFixedWidthKey = QStringLiteral("QBT::Welcome::fixedSizeProject::w");
const QString kFixedHeightKey = QStringLiteral("QBT::Welcome::fixedSizeProject::h");
const QString kClosedNotification = QStringLiteral("QBTWelcomeWindowControllerWasClosed");
const QString kCreatedNotification = QStringLiteral("QBTDocumentWasCreatedFromWelcomeWindowController");

// A function-local static starts as null on first use. It is returned by reference so callers can
// both set and clear the shared pointer.
QBTWelcomeWindowController*& sharedSlot()
{
    static QBTWelcomeWindowController* shared = nullptr;
    return shared;
}

// An empty factory means awakeFromNib falls back to a QBTWebEnginePage.
QBTWelcomeWindowController::WebPageFactory& pageFactory()
{
    static QBTWelcomeWindowController::WebPageFactory factory;
    return factory;
}

// An empty opener makes openInBrowser use QDesktopServices.
std::function<void(const QUrl&)>& browserOpener()
{
    static std::function<void(const QUrl&)> opener;
    return opener;
}

QLabel* wrappingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

// The leading integer of a version text ("4.6.3" gives 4; none gives 0).
int leadingInteger(const QString& text)
{
    // Reading stops at the first non-digit, so "12.0" gives 12 and "Xcode 5" gives 0. The cap
    // stops long digit runs before int overflows.
    int value = 0;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        if (value > 100000)
            break;
    }
    return value;
}

// The integer value of a field: leading blanks, a sign and digits; anything else stops it.
qint32 fieldIntegerValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    qint64 value = 0;
    int i = 0;
    bool negative = false;
    // Only one leading sign is read: "-12px" gives -12, while "-" alone or "--3" gives 0.
    if (i < trimmed.size() && (trimmed[i] == QLatin1Char('-') || trimmed[i] == QLatin1Char('+')))
        negative = trimmed[i++] == QLatin1Char('-');
    for (; i < trimmed.size() && trimmed[i].isDigit(); ++i) {
        value = value * 10 + trimmed[i].digitValue();
        // The value is checked after every digit, so the qint64 never exceeds about 2^31 × 10. Too
        // many digits clamp to the qint32 limit of the sign, and "-2147483648" also returns the
        // minimum.
        if (value > std::numeric_limits<qint32>::max())
            return negative ? std::numeric_limits<qint32>::min() : std::numeric_limits<qint32>::max();
    }
    return qint32(negative ? -value : value);
}

// The calls that led here, one frame a line, as a list: "(\n    frame,\n    frame\n)". A C++
// exception keeps no record of where it was thrown, so this is the stack where it is caught.
QString callStackSymbols()
{
    // Only the innermost 128 frames are kept. backtrace_symbols returns one malloc'd block, freed
    // with std::free. A null result leaves the list empty and gives "()".
    void* frames[128];
    const int count = backtrace(frames, int(std::size(frames)));
    QStringList lines;
    if (char** symbols = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            lines.append(QString::fromLocal8Bit(symbols[i]));
        std::free(symbols);
    }
    if (lines.isEmpty())
        return QStringLiteral("()");
    return QStringLiteral("(\n    ") + lines.join(QStringLiteral(",\n    ")) + QStringLiteral("\n)");
}

} // namespace welcomewindow

// --- sharing and hooks

QBTWelcomeWindowController* QBTWelcomeWindowController::sharedWelcomeWindowController()
{
    // Created lazily on the first call and given no parent; it lives until deleted.
    QBTWelcomeWindowController*& shared = welcomewindow::sharedSlot();
    if (!shared)
        shared = new QBTWelcomeWindowController;
    return shared;
}

bool QBTWelcomeWindowController::hasSharedWelcomeWindowController()
{
    // Unlike sharedWelcomeWindowController, this never creates the instance.
    return welcomewindow::sharedSlot() != nullptr;
}

void QBTWelcomeWindowController::resetSharedForTesting()
{
    // The destructor clears the slot, so the next sharedWelcomeWindowController call builds a
    // fresh window.
    delete welcomewindow::sharedSlot();
}

void QBTWelcomeWindowController::setWebPageFactory(WebPageFactory factory)
{
    welcomewindow::pageFactory() = std::move(factory);
}

void QBTWelcomeWindowController::setBrowserOpener(std::function<void(const QUrl&)> opener)
{
    welcomewindow::browserOpener() = std::move(opener);
}

void QBTWelcomeWindowController::openInBrowser(const QUrl& url)
{
    // An installed opener replaces the desktop handler entirely, so no system browser is launched.
    if (welcomewindow::browserOpener())
        welcomewindow::browserOpener()(url);
    else
        QDesktopServices::openUrl(url);
}

void QBTWelcomeWindowController::downloadTemplate(const QString& templateId, const QString& file, std::function<void()> done)
{
    // An injected downloader takes over the call and the `done` callback; otherwise the store
    // download runs.
    if (m_templateDownloader) {
        m_templateDownloader(templateId, file, std::move(done));
        return;
    }
    QBTWelcomeSites::downloadTemplateThroughStore(templateId, file, std::move(done));
}

QBTDocumentController* QBTWelcomeWindowController::documentController() const
{
    // An explicitly set controller wins. Otherwise the application's controller is used, and the
    // dynamic_cast gives null when it is not a QBTDocumentController.
    if (m_documentController)
        return m_documentController;
    ZWBaseApplication* application = ZWBaseApplication::shared();
    return application ? dynamic_cast<QBTDocumentController*>(application->documentController()) : nullptr;
}

// --- window

QBTWelcomeWindowController::QBTWelcomeWindowController(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // buildWindow must come first, because awakeFromNib uses the checkbox, the topics view and the
    // topic box it creates.
    setWindowTitle(QStringLiteral("Welcome"));
    buildWindow();
    awakeFromNib();
}

QBTWelcomeWindowController::~QBTWelcomeWindowController()
{
    // Clearing the slot keeps sharedWelcomeWindowController from returning a deleted window.
    if (welcomewindow::sharedSlot() == this)
        welcomewindow::sharedSlot() = nullptr;
    // The page owns its view: take it back from the topic box before the page goes.
    if (m_webView && m_webView->parent())
        m_webView->setParent(nullptr);
    // The setup view has no parent while it is out of the topic box, so Qt would not delete it.
    // While it is in the box, the box owns and deletes it.
    if (m_setupView && !m_setupView->parent())
        delete m_setupView;
}

void QBTWelcomeWindowController::buildWindow()
{
    resize(900, 650);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The topics view sits at stretch 0 with its 180-point minimum; the right column takes all
    // extra width.
    m_topicsView = new QBTWelcomeTopicsView(this);
    m_topicsView->setObjectName(QStringLiteral("topicsView"));
    outer->addWidget(m_topicsView);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(12, 12, 12, 12);
    outer->addLayout(right, 1);
    m_topicBox = new QWidget(this);
    m_topicBox->setObjectName(QStringLiteral("topicBox"));
    right->addWidget(m_topicBox, 1);

    auto* bottom = new QHBoxLayout;
    m_showAtLaunchCheckbox = new QCheckBox(QStringLiteral("Show this window at launch"), this);
    m_progressInd = new QProgressBar(this);
    // A 0..0 range turns QProgressBar into a busy indicator with no percentage.
    m_progressInd->setRange(0, 0);
    m_progressInd->setMaximumWidth(80);
    m_progressInd->hide();
    m_nextButton = new QPushButton(QStringLiteral("Next"), this);
    bottom->addWidget(m_showAtLaunchCheckbox);
    bottom->addStretch(1);
    bottom->addWidget(m_progressInd);
    bottom->addWidget(m_nextButton);
    right->addLayout(bottom);

    // The setup topic.
    m_setupView = new QWidget;
    // m_setupView is created without a parent; adding it to the topic box layout in _showCategory
    // reparents it.
    auto* setup = new QVBoxLayout(m_setupView);
    m_setupTopInfo = welcomewindow::wrappingLabel(m_setupView);
    setup->addWidget(m_setupTopInfo);
    // The tag is stored as a dynamic property that setupSubviewWithTag looks up. Tag 0 leaves the
    // property unset, and an unset property also reads back as 0. Tags 22 and 32 mark the device
    // rows that fillSetupView may hide.
    auto addRow = [&](QLabel*& info, QPushButton*& button, int tag) {
        auto* row = new QWidget(m_setupView);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        info = welcomewindow::wrappingLabel(row);
        button = new QPushButton(row);
        layout->addWidget(info, 1);
        layout->addWidget(button);
        if (tag)
            row->setProperty("tag", tag);
        setup->addWidget(row);
        return row;
    };
    addRow(m_setupToolsInfo_iOS, m_setupToolsButton_iOS, 0);
    addRow(m_setupDeviceInfo_iOS, m_setupDeviceButton_iOS, 22);
    addRow(m_setupToolsInfo_Android, m_setupToolsButton_Android, 0);
    addRow(m_setupDeviceInfo_Android, m_setupDeviceButton_Android, 32);

    // Being a child of m_setupView, the project buttons show and hide together with the setup
    // topic.
    m_plinthworkView = new QWidget(m_setupView);
    auto* projects = new QVBoxLayout(m_plinthworkView);
    m_plinthworkTopInfo = welcomewindow::wrappingLabel(m_plinthworkView);
    m_plinthworkTopInfo->setText(QStringLiteral("Start a new project:"));
    projects->addWidget(m_plinthworkTopInfo);
    auto* buttons = new QHBoxLayout;
    m_createEmptyButton = new QPushButton(QStringLiteral("New Project"), m_plinthworkView);
    m_createComponentPackButton = new QPushButton(QStringLiteral("New Component Pack"), m_plinthworkView);
    buttons->addWidget(m_createEmptyButton);
    buttons->addWidget(m_createComponentPackButton);
    projects->addLayout(buttons);
    auto* fixed = new QHBoxLayout;
    m_plinthworkCustomW = new QLineEdit(m_plinthworkView);
    m_plinthworkCustomH = new QLineEdit(m_plinthworkView);
    m_plinthworkCustomW->setPlaceholderText(QStringLiteral("Width"));
    m_plinthworkCustomH->setPlaceholderText(QStringLiteral("Height"));
    m_createFixedSizeButton = new QPushButton(QStringLiteral("New Fixed-Size Project"), m_plinthworkView);
    fixed->addWidget(m_plinthworkCustomW);
    fixed->addWidget(new QLabel(QStringLiteral("×"), m_plinthworkView));
    fixed->addWidget(m_plinthworkCustomH);
    fixed->addWidget(m_createFixedSizeButton);
    projects->addLayout(fixed);
    setup->addWidget(m_plinthworkView);
    setup->addStretch(1);

    // The download sheet.
    m_downloadProgressSheet = new QDialog(this, Qt::Sheet);
    // Window-modal, so the sheet blocks only this window, not the rest of the application.
    m_downloadProgressSheet->setWindowModality(Qt::WindowModal);
    auto* sheet = new QVBoxLayout(m_downloadProgressSheet);
    sheet->addWidget(new QLabel(QStringLiteral("Downloading the template…"), m_downloadProgressSheet));
    m_downloadProgressInd = new QProgressBar(m_downloadProgressSheet);
    m_downloadProgressInd->setRange(0, 0);
    sheet->addWidget(m_downloadProgressInd);

    connect(m_topicsView, &QBTWelcomeTopicsView::activated, this, &QBTWelcomeWindowController::selectTopicAction);
    connect(m_showAtLaunchCheckbox, &QCheckBox::clicked, this, &QBTWelcomeWindowController::toggleShowAtLaunchAction);
    // Next starts from the view's current selected row, not from m_currentCategory.
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextAction(int(m_topicsView->selectedRow())); });
    connect(m_setupToolsButton_iOS, &QPushButton::clicked, this, &QBTWelcomeWindowController::openXcodeDownloadAction);
    connect(m_setupToolsButton_Android, &QPushButton::clicked, this, &QBTWelcomeWindowController::openAndroidZaviraDownloadAction);
    connect(m_setupDeviceButton_iOS, &QPushButton::clicked, this, &QBTWelcomeWindowController::openAppleDevCenterAction);
    connect(m_setupDeviceButton_Android, &QPushButton::clicked, this, &QBTWelcomeWindowController::openAndroidDeviceLinkAction);
    connect(m_createEmptyButton, &QPushButton::clicked, this, &QBTWelcomeWindowController::createReactAppProjectAction);
    connect(m_createFixedSizeButton, &QPushButton::clicked, this, &QBTWelcomeWindowController::createReactFixedSizeProjectAction);
    connect(m_createComponentPackButton, &QPushButton::clicked, this, &QBTWelcomeWindowController::createReactComponentPackProjectAction);
}

void QBTWelcomeWindowController::awakeFromNib()
{
    // The web page, with its bridge renewed for every new document.
    if (welcomewindow::pageFactory())
        m_webPage = welcomewindow::pageFactory()();
    else
        m_webPage = std::make_unique<QBTWebEnginePage>();
    // The view is detached until _showCategory places it in the topic box.
    m_webView = m_webPage->view();
    if (m_webView)
        m_webView->setParent(nullptr);
    connect(m_webPage.get(), &QBTWebPage::scriptsCleared, this, &QBTWelcomeWindowController::webViewDidClearWindowObject);
    connect(m_webPage.get(), &QBTWebPage::loadFinished, this, &QBTWelcomeWindowController::stopProgress);
    // A page that fails to load stops the indicator as well.
    connect(m_webPage.get(), &QBTWebPage::loadFailed, this, &QBTWelcomeWindowController::stopProgress);
    // Called once directly so a bridge exists before the first scriptsCleared signal.
    webViewDidClearWindowObject();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.98f, 0.98f, 0.98f));
    setPalette(palette);
    setAutoFillBackground(true);

    m_showAtLaunchCheckbox->setChecked(!ZWUserDefaults::standardUserDefaults()->boolForKey(welcomewindow::kHideAtLaunchKey));
    // With no topics set, a single "setup" topic is installed, so both the view and
    // m_topicDescriptions hold it.
    if (!m_topicDescriptions.isEmpty())
        m_topicsView->setTopicDescriptions(m_topicDescriptions);
    else
        setTopicDescriptions({QVariantMap{{QStringLiteral("id"), QStringLiteral("setup")},
                                          {QStringLiteral("title"), QStringLiteral("Finishing the install")}}});
    _showCategory(QStringLiteral("setup"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void QBTWelcomeWindowController::setTopicDescriptions(const QVariantList& topics)
{
    // Both copies are kept. _showWindowWithCategory searches this one, while descriptorForCategory
    // and navigation read the view's copy.
    m_topicDescriptions = topics;
    m_topicsView->setTopicDescriptions(topics);
}

QVariantMap QBTWelcomeWindowController::descriptorForCategory(const QString& category) const
{
    // The first topic with a matching id wins. No match gives an empty map, so its contentURL
    // reads empty and no page loads.
    for (const QVariant& topic : m_topicsView->topicDescriptions()) {
        const QVariantMap map = topic.toMap();
        if (map.value(QStringLiteral("id")).toString() == category)
            return map;
    }
    return {};
}

void QBTWelcomeWindowController::showStartTab() { _showWindowWithCategory(QStringLiteral("setup")); }
void QBTWelcomeWindowController::showProjectTemplates() { _showWindowWithCategory(QStringLiteral("projectTemplates")); }
void QBTWelcomeWindowController::showGettingStarted() { _showWindowWithCategory(QStringLiteral("gettingStarted")); }

void QBTWelcomeWindowController::_showWindowWithCategory(const QString& category)
{
    // A linear search for the first matching id. An unknown category is logged and returns early,
    // leaving the window hidden and m_observingClose unchanged.
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_topicDescriptions.size(); ++i) {
        if (m_topicDescriptions.at(i).toMap().value(QStringLiteral("id")).toString() == category) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        ZWLog(QStringLiteral("** %s: no welcome topic for category '%@'"), ZW_METHOD_NAME, category);
        return;
    }
    m_topicsView->setSelectedRow(index);
    _showCategory(category);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // This is the only place that sets m_observingClose, so closeEvent's extra work happens only
    // for windows shown through this path.
    m_observingClose = true;
}

void QBTWelcomeWindowController::_showCategory(const QString& category)
{
    // Project templates need room. A 900×650 window grows to 1000×700, while a larger window keeps
    // its size.
    if (category == QLatin1String("projectTemplates")) {
        QRect frame = geometry();
        const QRect before = frame;
        if (frame.width() < 1000)
            frame.setWidth(1000);
        // Qt's y grows downward: keeping the top edge is keeping y, the window grows downward.
        if (frame.height() < 700)
            frame.setHeight(700);
        if (frame != before) {
            setGeometry(frame);
            // repaint draws at once at the new size instead of waiting for the event loop.
            repaint();
        }
    }
    m_currentCategory = category;
    // The topic box gets its layout lazily, on the first call from awakeFromNib.
    auto* layout = m_topicBox->layout();
    if (!layout) {
        layout = new QVBoxLayout(m_topicBox);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Old content is hidden and unparented but not deleted, because the setup view and web view
    // are reused on every switch.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
        }
        delete item;
    }
    QWidget* content = nullptr;
    if (category == QLatin1String("setup")) {
        // The setup page is refilled on each visit, so the tool checks reflect the current install
        // state.
        fillSetupView();
        content = m_setupView;
    } else {
        content = m_webView;
        // A topic without a contentURL shows the web view as it is, with no reload and no progress
        // indicator.
        const QString address = descriptorForCategory(category).value(QStringLiteral("contentURL")).toString();
        if (!address.isEmpty()) {
            m_webPage->loadUrl(QUrl(address));
            startProgress();
        }
    }
    // content is null when the web page has no view; the box is then left empty.
    if (content) {
        layout->addWidget(content);
        content->show();
    }
}

void QBTWelcomeWindowController::fillSetupView()
{
    // A found Xcode with major version 1 to 4 counts as missing: "4.6.3" gives 4. A missing or
    // unparsable version gives 0 and counts as installed.
    const std::optional<QBTExternalApplicationRecord> xcode = QBTFindXcodeBundle();
    bool xcodeMissing = !xcode.has_value();
    if (xcode) {
        const QString version = QBTExternalApplications::xcodeVersion().value_or(QString());
        const int major = welcomewindow::leadingInteger(version);
        if (major >= 1 && major <= 4) {
            ZWLog(QStringLiteral("** xcode is out of date: %@"), version);
            xcodeMissing = true;
        }
    }
    const bool androidMissing = !QBTFindAndroidZaviraBundle().has_value();
    QBTApplication* application = QBTApplication::shared();
    // Falls back to Qt's application display name when no QBTApplication exists.
    const QString name = application ? application->appDisplayName() : QGuiApplication::applicationDisplayName();

    if (xcodeMissing)
        m_setupTopInfo->setText(ZWFormat(QStringLiteral("Thanks for installing %@!\nA few more install steps... To test your apps, you need at "
                                                        "least Apple's free Xcode tools (see below). After installing, please restart %@."),
                                         name, name));
    else
        m_setupTopInfo->setText(ZWFormat(QStringLiteral("Thanks for installing %@!\nLooks like you're all set with Apple's Xcode. You can "
                                                        "run apps both in the simulator and on a real iPhone or iPad."),
                                         name));

    m_setupToolsButton_iOS->setText(QStringLiteral("Get Xcode"));
    // The download button only appears when Xcode is missing or too old.
    m_setupToolsButton_iOS->setVisible(xcodeMissing);
    m_setupToolsInfo_iOS->setText(xcodeMissing ? QStringLiteral("Xcode is Apple's tool for iOS development. It's available on the Mac App "
                                                                "Store. It also includes a simulator that you can use to test apps without a "
                                                                "real iPhone.")
                                               : QStringLiteral("Xcode is installed."));
    m_setupDeviceInfo_iOS->setText(QStringLiteral("To test your app on an iPhone/iPad, all you need is a regular Apple ID. Set it up in Xcode's "
                                                  "Preferences > Accounts. (Use the same Apple ID as on your device.)"));
    m_setupDeviceButton_iOS->setText(QStringLiteral("Visit Apple Developer Center"));
    // Without usable Xcode, the iOS device row (tag 22) is hidden along with its label and button.
    if (xcodeMissing) {
        m_setupDeviceInfo_iOS->hide();
        m_setupDeviceButton_iOS->hide();
        if (QWidget* group = setupSubviewWithTag(22))
            group->hide();
    }

    m_setupToolsButton_Android->setText(QStringLiteral("Get Android Zavira"));
    m_setupToolsButton_Android->setVisible(androidMissing);
    m_setupToolsInfo_Android->setText(androidMissing ? QStringLiteral("Android Zavira is Google's development tool for Android. Tavrin Zavira "
                                                                      "creates project files that open in Android Zavira.")
                                                     : QStringLiteral("Android Zavira is installed."));
    m_setupDeviceInfo_Android->setText(QStringLiteral("You can run your apps on any Android device with a few steps. Read the instructions here:"));
    m_setupDeviceButton_Android->setText(QStringLiteral("Running apps on Android devices"));
    // The Android device row (tag 32) is hidden only when both Xcode and Android Zavira are
    // missing.
    if (androidMissing && xcodeMissing) {
        m_setupDeviceInfo_Android->hide();
        m_setupDeviceButton_Android->hide();
        if (QWidget* group = setupSubviewWithTag(32))
            group->hide();
    }
}

QWidget* QBTWelcomeWindowController::setupSubviewWithTag(int tag) const
{
    // Only direct children are searched, which are the rows added by addRow, and the first match
    // wins.
    for (QWidget* child : m_setupView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property("tag").toInt() == tag)
            return child;
    }
    return nullptr;
}

// --- link buttons

void QBTWelcomeWindowController::openXcodeDownloadAction() { openInBrowser(QBTWelcomeSites::xcodeDownloadPage()); }
void QBTWelcomeWindowController::openAndroidZaviraDownloadAction() { openInBrowser(QBTWelcomeSites::androidZaviraDownloadPage()); }
void QBTWelcomeWindowController::openAppleDevCenterAction() { openInBrowser(QBTWelcomeSites::appleDeveloperCenter()); }
void QBTWelcomeWindowController::openAndroidDeviceLinkAction() { openInBrowser(QBTWelcomeSites::androidDevicePage()); }

// --- navigation

void QBTWelcomeWindowController::selectTopicAction(QBTWelcomeTopicsView* sender)
{
    const QVariantList topics = m_topicsView->topicDescriptions();
    // The topic comes from the sender's selected row. A row outside the view's list is ignored.
    const qint64 row = sender->selectedRow();
    if (row < 0 || row >= topics.size())
        return;
    _showCategory(topics.at(row).toMap().value(QStringLiteral("id")).toString());
}

void QBTWelcomeWindowController::nextAction(int currentIndex)
{
    const QVariantList topics = m_topicsView->topicDescriptions();
    // On the last topic "Next" stays where it is.
    const int next = currentIndex + 1;
    // With three topics, currentIndex 2 gives next = 3 and returns. A current index of -2 gives -1
    // and also returns.
    if (next < 0 || next >= topics.size())
        return;
    _showCategory(topics.at(next).toMap().value(QStringLiteral("id")).toString());
    // The content is switched before the list's selection moves, so both end on the same topic.
    m_topicsView->setSelectedRow(next);
}

void QBTWelcomeWindowController::toggleShowAtLaunchAction(bool on)
{
    // The checkbox state is stored inverted, under the hide key.
    ZWUserDefaults::standardUserDefaults()->setBool(!on, welcomewindow::kHideAtLaunchKey);
}

// --- web page

void QBTWelcomeWindowController::webViewDidClearWindowObject()
{
    if (m_bridge)
        m_bridge->deleteLater();
    // The new bridge gets this window as its parent and is registered with the page under the name
    // "Tavrin".
    m_bridge = new QBTWelcomeScreenWebScriptBridge(this, this);
    m_webPage->setBridge(QStringLiteral("Tavrin"), m_bridge, QBTWelcomeScreenWebScriptBridge::makeAppInfo());
}

void QBTWelcomeWindowController::startProgress()
{
    // The flag mirrors the indicator's visibility; load finished and load failed both end it
    // through stopProgress.
    m_progressSpinning = true;
    m_progressInd->show();
}

void QBTWelcomeWindowController::stopProgress()
{
    m_progressSpinning = false;
    m_progressInd->hide();
}

// --- download sheet

void QBTWelcomeWindowController::beginDownloadProgressSheet()
{
    // endDownloadProgressSheet sets the range to 0..1, which stops the busy animation, so the busy
    // range is restored on each begin. open() shows the sheet without blocking.
    m_downloadProgressInd->setRange(0, 0);
    m_downloadProgressSheet->open();
}

void QBTWelcomeWindowController::endDownloadProgressSheet()
{
    m_downloadProgressSheet->hide();
    m_downloadProgressInd->setRange(0, 1);
}

// --- new projects

ZWDocumentPtr QBTWelcomeWindowController::openEmptyDocument()
{
    ZWDocumentPtr document;
    // With no document controller the document stays null, but the notification is still posted
    // and the window still closes.
    if (QBTDocumentController* controller = documentController())
        document = controller->openUntitledDocumentAndDisplay(true, nullptr);
    ZWNotificationCenter::defaultCenter().post(welcomewindow::kCreatedNotification, document.get());
    // close() runs closeEvent, which may open a second untitled document only if no documents are
    // open.
    close();
    return document;
}

void QBTWelcomeWindowController::createReactAppProjectAction()
{
    try {
        // Only std::exception is caught. The report carries the dynamic type name, the message and
        // the stack at the catch site, is sent as a crash log, and then an alert is shown.
        openEmptyDocument();
    } catch (const std::exception& exception) {
        const QString operation = ZW_METHOD_NAME;
        QString report = ZWFormat(QStringLiteral("-- Exception at %s\n\n"), operation);
        report += ZWFormat(QStringLiteral("%@: %@\n\n"), QString::fromLatin1(typeid(exception).name()), QString::fromUtf8(exception.what()));
        report += ZWFormat(QStringLiteral("Call stack: %@\n"), welcomewindow::callStackSymbols());
        if (QBTWebStatusLink* link = QBTWebStatusLink::sharedWebStatusLink())
            link->sendCrashLog(report.toUtf8(), QStringLiteral("(exception, no account id)"), QStringLiteral("(exception, no email)"));
        QBTApplication* application = QBTApplication::shared();
        const QString support = application ? application->supportEmailAddress() : QString();
        ZWAlert alert;
        alert.style = ZWAlertStyle::Warning;
        alert.buttons = {QStringLiteral("Ok")};
        alert.messageText = QStringLiteral("Sorry, an error occurred when initializing the project. This is not supposed to happen.")
            + QStringLiteral("\n\nCould you send a copy of the error message below to ") + support + QStringLiteral(" and we'll fix ASAP?");
        alert.informativeText = ZWFormat(QStringLiteral("\n%@\n"), QString::fromUtf8(exception.what()));
        alert.window = this;
        ZWPrompter::current()->runAlert(alert);
    }
}

void QBTWelcomeWindowController::createReactFixedSizeProjectAction()
{
    // The fields go through fieldIntegerValue: "800" and "600px" give 800 and 600. An empty field
    // gives 0 and is rejected, and so is "5000".
    const qint32 width = welcomewindow::fieldIntegerValue(m_plinthworkCustomW->text());
    const qint32 height = welcomewindow::fieldIntegerValue(m_plinthworkCustomH->text());
    if (width < 1 || width > 4096 || height < 1 || height > 4096) {
        ZWAlert alert;
        alert.style = ZWAlertStyle::Informational;
        alert.buttons = {QStringLiteral("Ok")};
        alert.messageText = QStringLiteral("The specified size is incorrect.");
        alert.informativeText = QStringLiteral("Please enter a size of maximum 4096 pixels in either dimension.\n");
        alert.window = this;
        ZWPrompter::current()->runAlert(alert);
        return;
    }
    auto defaults = ZWUserDefaults::standardUserDefaults();
    // The size is saved before the document opens, then applied again to its first window
    // controller.
    defaults->setInteger(width, welcomewindow::kFixedWidthKey);
    defaults->setInteger(height, welcomewindow::kFixedHeightKey);
    const ZWDocumentPtr document = openEmptyDocument();
    // Only a first window controller of type QBTDocumentWindowController is configured; any other
    // type, or none, is skipped silently.
    if (document && !document->windowControllers().isEmpty()) {
        if (auto* controller = dynamic_cast<QBTDocumentWindowController*>(document->windowControllers().first().get()))
            controller->configureAsReactProjectWithFixedScreenSize(QSizeF(width, height));
    }
}

void QBTWelcomeWindowController::createReactComponentPackProjectAction()
{
    const ZWDocumentPtr document = openEmptyDocument();
    if (document && !document->windowControllers().isEmpty()) {
        if (auto* controller = dynamic_cast<QBTDocumentWindowController*>(document->windowControllers().first().get()))
            controller->configureAsReactComponentPack();
    }
}

// --- closing

void QBTWelcomeWindowController::closeEvent(QCloseEvent* event)
{
    // The base close handling always runs; the untitled-document check that follows runs only
    // after _showWindowWithCategory.
    QWidget::closeEvent(event);
    if (!m_observingClose)
        return;
    ZWBaseApplication* application = ZWBaseApplication::shared();
    QBTApplication* qbtApplication = QBTApplication::shared();
    QBTDocumentController* controller = documentController();
    // An untitled document opens only when all of these hold: the delegate asks for it, the
    // application is not terminating, and the controller has no open documents.
    if (application && application->delegate() && application->delegate()->applicationShouldOpenUntitledFile(*application)
        && !(qbtApplication && qbtApplication->isTerminating()) && controller && controller->documents().isEmpty()) {
        ZWLog(QStringLiteral("opening untitled on welcome window close because no documents are open"));
        controller->openUntitledDocumentAndDisplay(true, nullptr);
    }
    // The flag is reset before the notification is posted, so a later close does nothing extra
    // until the window is shown again.
    m_observingClose = false;
    ZWNotificationCenter::defaultCenter().post(welcomewindow::kClosedNotification);
}
