#pragma once

#include "ZWObject.h"

#include <QImage>
#include <QStringList>
#include <optional>

// The kind of argument a published action takes.
enum QBTActionArgumentType : quint64 {
    QBTActionArgumentTypeText = 0,
    QBTActionArgumentTypeDataSheet = 2,
};

// Where the interaction editor offers an action published by a project node.
enum QBTCustomActionVisibility : quint64 {
    QBTCustomActionVisibleEverywhere = 0,
    QBTCustomActionVisibleOnOwnerOnly = 1,
    QBTCustomActionVisibleOnOtherScreensOnly = 2,
};

// An action that an element, a screen or a project node publishes for the interaction editor.
// Publishers make fresh action objects whenever they are asked; an interaction that runs one keeps the
// chosen object as its target and finds it again among the owner's actions by equality (same owner,
// equal identifier).
//
// The owner is not retained: the action lives inside interactions that the owner itself may hold.
class QBTCustomInteractEventAction : public ZWObject {
    ZW_OBJECT(QBTCustomInteractEventAction, ZWObject)
public:
    QBTCustomInteractEventAction() = default; // for archives; publishers use the constructor below
    QBTCustomInteractEventAction(const QString& identifier, const ZWObjectPtr& owner);
    static void defineProperties(ZWClassInfo& info);

    ZWObjectPtr owner() const { return m_owner.lock(); }
    QString identifier() const { return m_identifier; }

    bool hasPostActionRedirect() const { return m_hasPostActionRedirect; }
    void setHasPostActionRedirect(bool value) { m_hasPostActionRedirect = value; }
    bool takesArgument() const { return m_takesArgument; }
    void setTakesArgument(bool value) { m_takesArgument = value; }
    bool isAsync() const { return m_async; }
    void setAsync(bool value) { m_async = value; }
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool value) { m_interactive = value; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }
    quint64 argumentDataType() const { return m_argumentDataType; }
    void setArgumentDataType(quint64 type) { m_argumentDataType = type; }
    QString argumentLabel() const { return m_argumentLabel; }
    void setArgumentLabel(const QString& label) { m_argumentLabel = label; }
    // The values the argument is picked from; none when it is typed.
    std::optional<QStringList> argumentValues() const { return m_argumentValues; }
    void setArgumentValues(const std::optional<QStringList>& values) { m_argumentValues = values; }
    quint64 projectLevelVisibility() const { return m_projectLevelVisibility; }
    void setProjectLevelVisibility(quint64 visibility) { m_projectLevelVisibility = visibility; }
    QString displayDescription() const { return m_displayDescription; }
    void setDisplayDescription(const QString& text) { m_displayDescription = text; }

    bool isEqual(const ZWObject& other) const override;
    QString description() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void setOwner(const ZWObjectPtr& owner) { m_owner = owner; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    void decodeArgumentValues(ZWCoder& coder, const QString& key);

    std::weak_ptr<ZWObject> m_owner;
    QString m_identifier;
    bool m_hasPostActionRedirect = false;
    bool m_takesArgument = false;
    bool m_async = false;
    bool m_interactive = false;
    QString m_name;
    QImage m_icon;
    quint64 m_argumentDataType = QBTActionArgumentTypeText;
    QString m_argumentLabel;
    std::optional<QStringList> m_argumentValues;
    quint64 m_projectLevelVisibility = QBTCustomActionVisibleEverywhere;
    QString m_displayDescription;
};

using QBTCustomInteractEventActionPtr = std::shared_ptr<QBTCustomInteractEventAction>;
