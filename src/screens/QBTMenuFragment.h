#pragma once

#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTSingleClipContainer.h"
#include "ZWColor.h"

// What a single-page screen is.
enum QBTMenuFormat : quint64 {
    QBTMenuFormatScreen = 0,
    QBTMenuFormatDrawer = 1,
    QBTMenuFormatTabBar = 2,
    QBTMenuFormatCustomTab = 3,
};

// How the generated code reveals a drawer; 0 (not chosen yet) behaves as 2.
enum QBTMenuDisplayStyle : quint64 {
    QBTMenuDisplayStyleDefault = 0,
    QBTMenuDisplayStyleOverlay = 1,
    QBTMenuDisplayStylePush = 2,
};

// The screen kind that shows one page: the plain screen, the drawer, the tab bar and the custom tab,
// told apart by the menu format. Every element sits in a single container of its own; besides the
// groups the screen keeps one flat list of all its containers, whose first entry is always the device
// status bar (in no group) and whose other entries are the groups' contents in group order.
//
// The menu format decides the render size, whether the status bar shows and how the screen is laid
// out: the tab bar lines its buttons up as tabs (QBTMenuFragmentTabBar.cpp), the other formats use the
// layout engine.
//
// Ownership: the screen owns its list and, through it, the containers (it is their owner while it
// holds them) and its colours; the data slot of the bar colour is a reference to a node of the project.
//
// Main thread only.
class QBTMenuFragment : public QBTFragment, public QBTMenuFormatting {
    ZW_OBJECT(QBTMenuFragment, QBTFragment)
public:
    static constexpr double kDefaultContentWidthInPoints = 70;
    static constexpr double kDefaultContentHeightInPoints = 120;
    static constexpr double kTabBarHeightInPoints = 22;
    static constexpr double kTabFontSizeInPoints = 6;

    // initWithName: the base's initialisation and the defaults; no containers (the creator sets the
    // menu format, then calls makeDefaultClipContainers).
    explicit QBTMenuFragment(const QString& name = QString());
    ~QBTMenuFragment() override;
    static void defineProperties(ZWClassInfo& info);

    static QString displayNameOfKind() { return QStringLiteral("Screen"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }
    const ZWClassInfo* clipContainerClass() const override { return &QBTSingleClipContainer::staticClassInfo(); }

    // --- properties
    quint64 menuFormat() const override { return m_menuFormat; }
    void setMenuFormat(quint64 format) { m_menuFormat = format; }
    quint64 menuDisplayStyle() const { return m_menuDisplayStyle; }
    void setMenuDisplayStyle(quint64 style) { m_menuDisplayStyle = style; }
    // The designed width of a drawer and height of a custom tab, in points.
    QSizeF contentSizeInPoints() const { return m_contentSizeInPoints; }
    void setContentSizeInPoints(const QSizeF& size) { m_contentSizeInPoints = size; }
    quint64 tabBarColorType() const { return m_tabBarColorType; }
    void setTabBarColorType(quint64 type) { m_tabBarColorType = type; }
    bool useCustomTabBarColor() const { return m_useCustomTabBarColor; }
    void setUseCustomTabBarColor(bool value) { m_useCustomTabBarColor = value; }
    ZWColor customTabBarColor() const { return m_customTabBarColor; }
    void setCustomTabBarColor(const ZWColor& color) { m_customTabBarColor = color; }
    bool useDataSlotTabBarColor() const { return m_useDataSlotTabBarColor; }
    void setUseDataSlotTabBarColor(bool value) { m_useDataSlotTabBarColor = value; }
    ZWObjectPtr tabBarColorSourceDataSlot() const { return m_tabBarColorSourceDataSlot.lock(); }
    void setTabBarColorSourceDataSlot(const ZWObjectPtr& slot) { m_tabBarColorSourceDataSlot = slot; }
    ZWColor tabBarUnselectedColor() const { return m_tabBarUnselectedColor; }
    void setTabBarUnselectedColor(const ZWColor& color) { m_tabBarUnselectedColor = color; }
    // Drawers only: the canvas offers a resize handle.
    virtual bool isResizable() const { return m_menuFormat == QBTMenuFormatDrawer; }

    // --- answers the exporters ask of every screen
    virtual bool hasTitleInNavBar() const { return false; }
    virtual bool hasNavBarButton() const { return false; }
    virtual bool allowsBackNavigationInNavBar() const { return false; }

    // --- containers
    void makeDefaultClipContainers() override;
    QList<QBTClipContainerPtr> clipContainers() const override { return m_clipContainers; }
    qint64 firstNonProtectedClipContainerIndex() const override { return 1; }
    // At the front of the first group and right after the status bar; nothing for none or a container
    // already held.
    void addClipContainer(const QBTClipContainerPtr& container) override;
    void removeClipContainer(const QBTClipContainerPtr& container) override;
    // Rebuilds the list after the status bar from the groups, and moves elements into or out of the flow
    // as their group says.
    void contentsDidChangeForClipContainerGroups() override;
    // A locked "background shape" container at the back, filled black on a dark screen and white
    // otherwise; none (and nothing added) on a tab bar.
    ZWObjectPtr makeBackgroundShapeWithDefaultColor() override;
    // The patch holds the containers' elements in display order.
    void applyClipsToPatch() override;
    // The first group, or none.
    QBTClipContainerGroupPtr groupForNewClipContainer(const QBTClipContainerPtr& container) const;
    void applyCurrentSequencePositionToSublayers(const QVariant&) { applyClipsToPatch(); }
    // Replaces the list by copies of `containers`, recording source -> copy in `mapping`.
    void _setClipContainers(const QList<QBTClipContainerPtr>& containers,
                            QHash<const QBTClipContainer*, QBTClipContainerPtr>& mapping);
    // The first container of the old menu-background class, or none.
    QBTClipContainerPtr _oldStyleBackgroundClipContainer() const;
    // Index 0 of the list; logged and none on an empty list.
    QBTClipContainerPtr deviceStatusBarClipContainer() const override;

    // --- formats and layout
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat format) const override;
    // Hides the status bar except on plain screens, then resizes and lays out when the size changed.
    void applyScreenFormat(QBTMobileScreenFormat format) override;
    bool supportsMasterScreenGuides() const override { return false; }
    // The plain render size: no system bar is taken off.
    bool getLayoutTop(double* top, double* bottom, double* left, double* right,
                      QBTMobileScreenFormat format) const override;
    // Shows what a tab-bar layout hid, then lays out as a tab bar or with the layout engine.
    void performClipLayoutForFormat(QBTMobileScreenFormat format) override;

    // --- tab bar (QBTMenuFragmentTabBar.cpp)
    // The button elements of the list, in list order.
    QList<QBTClipBaseElementPtr> allButtonClips() const;
    // The buttons that go to a screen on tap or long press.
    QList<QBTClipBaseElementPtr> buttonsWithGoToLinks() const;
    // Sizes the bar background (the last container's element) to the bar and colours it, shows only it
    // and the buttons, and lines the buttons up as tabs from the left.
    void _performTabBarLayoutForFormat(QBTMobileScreenFormat format);
    // The bar's colour settings in order: a custom colour, a chosen data slot (its colour when it is a text
    // slot holding one), or the bar background's colour role (not for the primary colour) and its slot.
    void tabBarColorChoice(const QBTClipBaseElementPtr& background, ZWColor* color, ZWObjectPtr* slot) const;
    // The fill colour of the bar; none when nothing gives one.
    ZWColor resolvedTabBarColor(const QBTClipBaseElementPtr& background) const;

    // --- project graph, copy and archive
    void didJoinAppPatch() override;
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Replaces the list as it stands (no copies, owners or groups changed).
    void setClipContainersFromArchive(const QList<QBTClipContainerPtr>& containers)
    {
        m_clipContainers = containers;
        QBTLayoutInputs::didChange();
    }

private:
    // A new protected status bar container with its element and rules.
    static QBTSingleClipContainerPtr makeStatusBarClipContainer();
    // A "background shape" container (a unique name) with a graphic element pinned to the four screen
    // edges, owned by the screen, appended to the list and to the group "Background".
    QBTSingleClipContainerPtr addBackgroundShapeClipContainer();
    void setOwnerOfClipContainers();
    ZWObjectPtr selfObject() const { return std::const_pointer_cast<ZWObject>(weak_from_this().lock()); }
    // Clears render hiding on every element; tells the patch when anything changed.
    void showElementsHiddenInRender();
    void tellPatchCompositingChanged();

    QList<QBTClipContainerPtr> m_clipContainers;
    quint64 m_menuFormat = QBTMenuFormatScreen;
    quint64 m_menuDisplayStyle = QBTMenuDisplayStyleDefault;
    QSizeF m_contentSizeInPoints{kDefaultContentWidthInPoints, kDefaultContentHeightInPoints};
    quint64 m_tabBarColorType = 2;
    bool m_useCustomTabBarColor = false;
    ZWColor m_customTabBarColor;
    bool m_useDataSlotTabBarColor = false;
    std::weak_ptr<ZWObject> m_tabBarColorSourceDataSlot;
    ZWColor m_tabBarUnselectedColor = ZWColor::colorWithRGBA(0, 0, 0, 0.5);
};

using QBTMenuFragmentPtr = std::shared_ptr<QBTMenuFragment>;
