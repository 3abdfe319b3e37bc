// The project window's help topics (their texts fill the window's help bubble) and its notice on
// publishing.

#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTHelpPopUp.h"
#include "QBTPopUpHelpStrings.h"
#include "ZWMainQueue.h"
#include "ZWPrompter.h"
#include "ZWUserDefaults.h"

namespace helptopics {

// The bubble shows this long after it is asked for.
constexpr double kShowDelay = 0.3;
// The first topics of a window also tell how to close the bubble.
constexpr qsizetype kTopicsWithMiniMessage = 2;

} // namespace helptopics

void QBTDocumentWindowController::showHelpForTopic(const QString& topic, bool onlyOnce)
{
    m_latestHelpTopic = topic.isNull() ? std::nullopt : std::optional<QString>(topic);
    if (topic.isNull())
        return;
    if (onlyOnce && m_shownHelpTopics.contains(topic))
        return;
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    if (defaults && !defaults->boolForKey(kVivuUserDefaultsKey_ShowPopUpHelp))
        return;
    auto* popUp = dynamic_cast<QBTHelpPopUp*>(m_helpPopupCtrl.get());
    if (!popUp)
        return;
    popUp->setHeaderString(QBTPopUpHelpStrings::text(topic + QStringLiteral("::header")));
    popUp->setMessage(QBTPopUpHelpStrings::text(topic + QStringLiteral("::message")));
    popUp->setHelpButton1Title(QBTPopUpHelpStrings::text(topic + QStringLiteral("::button1.title")),
                               popUp->helpURLForTopic(QBTPopUpHelpStrings::text(topic + QStringLiteral("::button1.targetHelpTopic"))));
    popUp->setMiniMessageVisible(m_shownHelpTopics.size() < helptopics::kTopicsWithMiniMessage);
    ZWMainQueue::after(helptopics::kShowDelay, m_helpPopupCtrl.get(), [popUp] { popUp->showHelpPopUp(); });
    m_shownHelpTopics.insert(topic);
}

void QBTDocumentWindowController::showLatestHelpPopUp()
{
    if (m_latestHelpTopic)
        showHelpForTopic(*m_latestHelpTopic, false);
}

void QBTDocumentWindowController::publishUsingStoreAgent()
{
    ZWAlert alert;
    alert.style = ZWAlertStyle::Informational;
    alert.messageText = QStringLiteral("This feature will be obsolete soon.");
    alert.buttons = {QStringLiteral("Ok")};
    ZWPrompter::current()->runAlert(alert);
}
