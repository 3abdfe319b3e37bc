#pragma once

#include "VivuInspector.h"
#include "ZWObjectRef.h"

class QAbstractButton;
class QDialog;
class QLineEdit;
class QPushButton;
class QLabel;
class VivuPatternFavorites;
class VivuTorvixPattern;
class ZWColorWell;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;
class ZWStyledShape;

// Posted (by whoever changes the pattern favourites) so that every pattern panel rebuilds its menu.
extern const QString kVivuFavoritesWereUpdatedNotification; // "VivuFavoritesWereUpdatedNotification"

// The "Pattern" panel of a shape's fill pattern: its tile size and offset (typed, or matched to the
// shape's bounds), extend mode, colours and design (the plain template, "Custom...", or a favourite).
// The pattern is edited in place; every edit is one undo step whose record names the pattern, the
// property and the value before, and undo puts back everything the edit changed (the offset a match
// moved, the template name a design choice replaced). Main thread only.
class VivuPatternInspector : public VivuInspector {
    Q_OBJECT
    Q_PROPERTY(ZWObjectRef nodeContainingInspectedObject READ nodeContainingInspectedObject WRITE
                   setNodeContainingInspectedObject)
public:
    static const QString kInterfaceFileName; // "PatternProperties"
    static void registerInterfaceFile();
    static constexpr int kCustomDesignTag = 1300;
    static constexpr int kFirstFavoriteTag = 1400;
    // The favourites the design menu lists; none: the plug-in controller's (tests install a double).
    static void setPatternFavorites(VivuPatternFavorites* favorites);
    static VivuPatternFavorites* patternFavorites();

    explicit VivuPatternInspector(QObject* parent = nullptr);
    ~VivuPatternInspector() override;

    ZWObjectRef nodeContainingInspectedObject() const { return m_containingNode; }
    void setNodeContainingInspectedObject(const ZWObjectRef& node) { m_containingNode = node; }
    VivuTorvixPattern* inspectedPattern() const;

    // The segment of a stored extend mode (1 repeat, 2 reflect, 3 pad, 0 none; others: segment 0), and
    // the mode of a segment.
    static int segmentForExtendMode(quint64 mode);
    static quint64 extendModeForSegment(int segment);

    // --- controls
    QLabel* infoText() const { return m_info; }
    ZWNumberScrubField* widthField() const { return m_width; }
    ZWNumberScrubField* heightField() const { return m_height; }
    ZWNumberScrubField* xField() const { return m_x; }
    ZWNumberScrubField* yField() const { return m_y; }
    QAbstractButton* matchSizeButton() const { return m_match; }
    ZWSegmentedControl* extendControl() const { return m_extend; }
    ZWPopUpButton* designPopUp() const { return m_design; }
    QAbstractButton* editorButton() const { return m_editor; }
    ZWColorWell* backgroundWell() const { return m_background; }
    ZWColorWell* foregroundWell() const { return m_foreground; }
    QAbstractButton* saveFavoriteButton() const { return m_save; }
    // The save dialog ("SavePresetDialog"), once the save button has shown it: its name field and its
    // save and cancel buttons.
    QDialog* saveDialog() const { return m_saveDialog; }
    QLineEdit* saveDialogPresetName() const { return m_saveName; }
    QPushButton* saveDialogSaveButton() const { return m_saveButton; }
    QPushButton* saveDialogCancelButton() const { return m_cancelButton; }

    void updateDisplay() override;
    void favoritesWereUpdated();

    // --- actions
    void setSizeAction(QObject* sender);
    void setOffsetAction(QObject* sender);
    void matchSizeToContentAction(QObject* sender);
    void selectExtendStyleAction(QObject* sender);
    void setPatternColorAction(QObject* sender);
    void selectTorvixFavoriteAction(int tag);
    void openTorvixEditorAction(QObject* sender);
    void torvixEditorHasNewTree(const std::shared_ptr<GlyvexTree>& tree, const std::shared_ptr<TBNNode>& node,
                                const std::shared_ptr<GlyvexTree>& previous) override;

    // Asks a name in the save dialog and adds the pattern's design, with its tile size, to the favourites
    // (saved in the user's folder); every pattern panel then rebuilds its menu. Cancel or a blank name
    // saves nothing.
    void saveTorvixFavoriteAction(QObject* sender);

    void setPatternPropertyFromUndo(const QVariantMap& record);

private:
    void loadView();
    void _populateTorvixFavoritesMenu();
    void _didModifyPattern();
    void edit(const QString& key, const QVariant& value, const QString& actionName, const QVariantMap& extra = {});
    void setTree(const std::shared_ptr<GlyvexTree>& tree, const QString& templateName, const QString& actionName,
                 bool recordsName);

    ZWObjectRef m_containingNode;
    bool m_torvixEditorHasModifs = false;
    bool m_displaying = false;
    QLabel* m_info = nullptr;
    ZWNumberScrubField* m_width = nullptr;
    ZWNumberScrubField* m_height = nullptr;
    ZWNumberScrubField* m_x = nullptr;
    ZWNumberScrubField* m_y = nullptr;
    QAbstractButton* m_match = nullptr;
    ZWSegmentedControl* m_extend = nullptr;
    ZWPopUpButton* m_design = nullptr;
    QAbstractButton* m_editor = nullptr;
    ZWColorWell* m_background = nullptr;
    ZWColorWell* m_foreground = nullptr;
    QAbstractButton* m_save = nullptr;
    ZWNotificationToken m_favoritesToken;
    QDialog* m_saveDialog = nullptr;
    QLineEdit* m_saveName = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
