#pragma once

#include "QBTProjectNodeViewController.h"
#include "ZWImageView.h"
#include "ZWNotificationToken.h"

#include <QImage>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>


// The content controller of the app settings block: the app's icon and name, and the screen the app
// opens with on its base format. A voice-skill project shows its invocation name instead.
class QBTAppPatchRootNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "AppPatchRootNodeEmb"
    static constexpr quint64 kVoiceSkillAppType = 0x6000;
    static void registerInterfaceFile();

    explicit QBTAppPatchRootNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTAppPatchRootNodeViewController"); }

    void setNode(const TBNNodePtr& node) override;
    // The icon patch changed: shows the icon rendered again.
    void iconPatchWasModified();

    ZWImageView* iconImage() const { return m_iconImage.data(); }
    QLabel* appName() const { return m_appName.data(); }
    QAbstractButton* editIconButton() const { return m_editIconButton.data(); }
    QLabel* firstLaunchText() const { return m_firstLaunchText.data(); }

    // The picture a voice-skill project's block shows.
    static QImage voiceSkillImage();

private:
    QPointer<ZWImageView> m_iconImage;
    QPointer<QLabel> m_appName;
    QPointer<QAbstractButton> m_editIconButton;
    QPointer<QLabel> m_firstLaunchText;
    ZWNotificationToken m_iconObservation;
};
