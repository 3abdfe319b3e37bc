#pragma once

#include "QBTAppRootNodeTraits.h"
#include "QBTAppRootSettings.h"
#include "TBNNode.h"

// The "App Settings" block, named "_root": the app-wide settings of the app being designed. Its one
// input "app launch" is connected to the app's first screen. This holds what a new project and the
// exporter need of it: the app's display name and copyright line, and the theme colours elements read.
class QBTAppPatchRootNode : public TBNNode, public QBTAppRootNodeTraits, public QBTAppRootSettings {
    ZW_OBJECT(QBTAppPatchRootNode, TBNNode)
public:
    explicit QBTAppPatchRootNode(const QString& name = QString());
    static void defineProperties(ZWClassInfo& info);

    static QString defaultAppNameForNewProject() { return QStringLiteral("My App"); }
    QString displayName() const override { return QStringLiteral("App Settings"); }

    QString appDisplayName() const override { return m_appDisplayName; }
    void setAppDisplayName(const QString& name) { m_appDisplayName = name; }
    QString appShortCopyright() const override { return m_appShortCopyright; }
    void setAppShortCopyright(const QString& copyright) { m_appShortCopyright = copyright; }

    // The node the "app launch" input leads to, or none.
    TBNNode* firstLaunchNode() const;

    QBTAppPatchTraits* ownerAppPatch() const override;
    ZWColor baseTextColor() const override { return ZWColor::colorWithWhite(0, 0.85); }
    ZWColor highlightColor() const override { return ZWColor::colorWithRGBA(0, 0.5, 0.8, 1); }
    ZWColor primaryColor() const override { return ZWColor::colorWithRGBA(0.7, 0.9, 0.918, 1); }
    ZWColor secondaryTextColor() const override { return ZWColor::colorWithWhite(0, 0.5); }
    ZWObjectPtr baseTextColorDataSlot() const override { return nullptr; }
    ZWObjectPtr hightlightColorDataSlot() const override { return nullptr; }
    ZWObjectPtr primaryColorDataSlot() const override { return nullptr; }
    ZWObjectPtr secondaryTextColorDataSlot() const override { return nullptr; }
    std::shared_ptr<QBTTextStyleDescriptor> bodyTextStyle() const override { return nullptr; }
    std::shared_ptr<QBTTextStyleDescriptor> headlineTextStyle() const override { return nullptr; }
    std::shared_ptr<QBTTextStyleDescriptor> actionTextStyle() const override { return nullptr; }

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    QString m_appDisplayName = defaultAppNameForNewProject();
    QString m_appShortCopyright = QStringLiteral("");
};

using QBTAppPatchRootNodePtr = std::shared_ptr<QBTAppPatchRootNode>;
