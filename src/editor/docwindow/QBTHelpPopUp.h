#pragma once

#include <QString>
#include <QUrl>

// The help bubble a project window fills from its help topics. The application installs the
// bubble's controller (QBTDocumentWindowController::setHelpPopUpFactory); tests install doubles.
class QBTHelpPopUp {
public:
    virtual ~QBTHelpPopUp() = default;

    virtual void setHeaderString(const QString& header) = 0;
    virtual void setMessage(const QString& message) = 0;
    // Without a URL the button and its info line hide (the URL last given is kept).
    virtual void setHelpButton1Title(const QString& title, const QUrl& url) = 0;
    virtual void setMiniMessageVisible(bool visible) = 0;
    virtual void showHelpPopUp() = 0;
    virtual void hideHelpPopUp() = 0;
    virtual bool isShowingHelp() const = 0;
    // The address of the help page of a topic.
    virtual QUrl helpURLForTopic(const QString& topic) const = 0;
};
