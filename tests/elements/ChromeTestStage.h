#pragma once

#include "ClipElementTestDoubles.h"
#include "QBTClipContainer.h"
#include "QBTIconTemplateProviding.h"
#include "QBTPluginRegistry.h"
#include "ZWStyledRect.h"

// A screen, container, project graph and root node for the device chrome and the page markers, each
// answering what the chrome asks as a test sets it.

class ChromeRootNode : public FakeRootNode {
    ZW_OBJECT(ChromeRootNode, FakeRootNode)
public:
    bool whiteText = false;
    std::shared_ptr<QBTTextStyleDescriptor> titleStyle;
    ZWColor titleColor = ZWColor::black();
    ZWObjectPtr titleSlot;
    bool useWhiteTextInStatusBar() const override { return whiteText; }
    std::shared_ptr<QBTTextStyleDescriptor> navBarTitleStyle() const override { return titleStyle; }
    ZWColor navBarTitleColor() const override { return titleColor; }
    ZWObjectPtr navBarTitleColorDataSlot() const override { return titleSlot; }
};

class ChromeScreen : public FakeScreen, public QBTChromeScreenTraits {
    ZW_OBJECT(ChromeScreen, FakeScreen)
public:
    bool dark = false;
    bool title = false;
    bool allowsBack = false;
    bool customBack = false;
    QList<QBTLinkingScreen> linking;
    double statusBarHeight = 0;
    bool chromeUsesDarkBackground() const override { return dark; }
    bool chromeHasTitleInNavBar() const override { return title; }
    bool chromeAllowsBackNavigationInNavBar() const override { return allowsBack; }
    bool chromeUsesCustomNavBarBackButton() const override { return customBack; }
    QList<QBTLinkingScreen> chromeScreensLinkingHere() const override { return linking; }
    double chromeStatusBarLaidOutHeight() const override { return statusBarHeight; }
};

// A container of a given length in pages on the screen.
class ChromeContainer : public QBTClipContainer {
    ZW_OBJECT(ChromeContainer, QBTClipContainer)
public:
    ChromeScreen* screen = nullptr;
    QList<QBTClipBaseElementPtr> elements;
    qint64 pages = 1;
    QList<QBTClipBaseElementPtr> clipsAndGaps() const override { return elements; }
    qint64 durationInClipPoints() const override { return pages; }
    QBTFragmentTraits* ownerFragment() const override { return screen; }
};

// An icon template of one solid rectangle 0 … 20 × 0 … 40 with a stroke.
class ArrowTemplate : public ZWObject, public QBTIconTemplateProviding {
    ZW_OBJECT(ArrowTemplate, ZWObject)
public:
    QString pluginName() const override { return QStringLiteral("Left arrow"); }
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override;
};

// Installs itself as the plug-in registry for its lifetime; offers "Left arrow" when given one.
class ChromeRegistry : public QBTPluginRegistry {
public:
    ZWObjectPtr leftArrow;
    ChromeRegistry() { QBTPluginRegistry::setShared(this); }
    ~ChromeRegistry() override { QBTPluginRegistry::setShared(nullptr); }
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    ZWObjectPtr iconTemplatePluginNamed(const QString& name) const override
    {
        return name == QLatin1String("Left arrow") ? leftArrow : nullptr;
    }
};

struct ChromeStage {
    std::shared_ptr<FakeAppPatch> graph = FakeAppPatch::make(false);
    std::shared_ptr<ChromeRootNode> root = std::make_shared<ChromeRootNode>();
    std::shared_ptr<ChromeScreen> screen = std::make_shared<ChromeScreen>();
    std::shared_ptr<ChromeContainer> container = std::make_shared<ChromeContainer>();

    explicit ChromeStage(const QSizeF& canvas);
    // Puts the element in the container and on the screen's patch (which gives it its sub-patch).
    template <class T> std::shared_ptr<T> add(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        container->elements.append(element);
        element->setClipContainer(container);
        screen->patch->addLayer(element);
        return element;
    }
};

// Registers the doubles above.
void registerChromeTestTypes();
