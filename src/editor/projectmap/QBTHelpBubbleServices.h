#pragma once

#include <QUrl>
#include <memory>

class QBTDocument;
class QObject;

// What the help bubble block opens: the support chat, the plug-in store (its front page or another page
// of the maker in its window), an address in the desktop's browser, and the screenshots of a project.
// The application installs nothing: without an installed one, current() answers the application's own
// (the shell's support chat, the shared store window, the desktop's browser). Tests install a recorder.
class QBTHelpBubbleServices {
public:
    virtual ~QBTHelpBubbleServices() = default;

    // The maker's web site, base of the addresses the block opens.
    virtual QUrl makerWebSiteURL() const = 0;
    virtual void openSupportChat(QObject* sender) = 0;
    virtual void openStore() = 0;
    virtual void loadPageInStore(const QUrl& url) = 0;
    virtual void openAddress(const QUrl& url) = 0;
    virtual void createScreenshots(QBTDocument& document) = 0;

    // The help forum ("<site>/forum") and the maker's page ("<site>/") of a site.
    static QUrl helpForumURL(const QUrl& site);
    static QUrl externalPageURL(const QUrl& site);

    // The services the block uses. Never null.
    static std::shared_ptr<QBTHelpBubbleServices> current();
    // Installs `services` (null: the application's own) and answers the one it replaces.
    static std::shared_ptr<QBTHelpBubbleServices> setCurrent(std::shared_ptr<QBTHelpBubbleServices> services);

    // Installs services for the lifetime of the scope and puts the previous ones back (tests).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<QBTHelpBubbleServices> services) : m_previous(setCurrent(std::move(services))) {}
        ~Scope() { setCurrent(std::move(m_previous)); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<QBTHelpBubbleServices> m_previous;
    };
};
