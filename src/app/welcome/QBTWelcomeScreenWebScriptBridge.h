#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QBTWelcomeWindowController;

// The object the welcome pages' scripts reach as window.Tavrin. Only the invokable operations below
// are visible to the page; `owner` is the welcome window controller (not owned).
class QBTWelcomeScreenWebScriptBridge : public QObject {
    Q_OBJECT
public:
    explicit QBTWelcomeScreenWebScriptBridge(QBTWelcomeWindowController* owner, QObject* parent = nullptr);

    QBTWelcomeWindowController* owner() const { return m_owner; }
    void setOwner(QBTWelcomeWindowController* owner) { m_owner = owner; }

    // "log": the message, then one line for each further argument (args[0] is the message itself).
    Q_INVOKABLE void log(const QVariant& message, const QVariantList& args);
    // "openUrl": only http, https and mailto addresses open (the pages are remote content).
    Q_INVOKABLE void openUrl(const QVariant& url);
    // "openProjectTemplate": "__empty" makes an empty project; any other template is downloaded by the
    // store while the owner's download sheet is shown.
    Q_INVOKABLE void openProjectTemplate(const QVariant& templateId, const QVariant& file);
    Q_INVOKABLE bool canOpenEmptyProject() const { return true; }
    Q_INVOKABLE QVariantMap appInfo() const { return makeAppInfo(); }

    // {"bundleVersion", "bundleId", "systemTimeZone", "currentLocaleIdentifier"}.
    static QVariantMap makeAppInfo();

private:
    QPointer<QBTWelcomeWindowController> m_owner;
};
