#pragma once

#include "QBTProjectNodeViewController.h"
#include "ZWPopUpButton.h"
#include "ZWMenuModel.h"
#include "ZWNotificationToken.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class QBTLocalizationSheetNode;

// The content controller of the localization sheet's block: the language edited in the sheet and the
// data slot that picks the language at run time ("Automatic": none). Each edit is one undo step.
class QBTLocalizationSheetNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "LocalizationSheetNodeEmb"
    static constexpr int kAutomaticTag = 81999;
    static constexpr int kFirstSlotTag = 81000;
    static void registerInterfaceFile();

    explicit QBTLocalizationSheetNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTLocalizationSheetNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    void setNode(const TBNNodePtr& node) override;
    // Rebuilds both menus and selects the sheet's choices.
    void updateDisplay();

    void openSheetEditorAction();
    // The chosen item's title becomes the edited language.
    void selectLanguageAction();
    // The chosen item's slot becomes the run-time language slot (none for "Automatic").
    void selectRuntimeLanguageAction();
    // The project graph changed: a change of this sheet refills the block.
    void appPatchWasModified(const QVariantMap& userInfo);

    // The sheet's columns without the key column, else "en".
    static ZWMenuModel languageMenu(const QBTLocalizationSheetNode& sheet);
    // "Automatic", then a separator and the project's data slots when it has any.
    static ZWMenuModel runtimeLanguageMenu(const QList<TBNNodePtr>& graphNodes);

    QLabel* info() const { return m_info.data(); }
    ZWPopUpButton* languageSel() const { return m_languageSel.data(); }
    ZWPopUpButton* runtimeLanguageSel() const { return m_runtimeLanguageSel.data(); }

    // Tells the graph that the sheet changed outside the sheet editor.
    static void postLocalizationNotification(const TBNNodePtr& sheet);

private:
    QPointer<QLabel> m_info;
    QPointer<ZWPopUpButton> m_languageSel;
    QPointer<ZWPopUpButton> m_runtimeLanguageSel;
    ZWNotificationToken m_graphObservation;
};
