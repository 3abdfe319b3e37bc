#pragma once

#include "QBTProjectNodeViewController.h"
#include "ZWSegmentedControl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>


// The content controller of a data sheet's block (local sheets too): the row count, whether the
// generated app keeps the sheet between launches, and whether the running app may edit it as a scratch
// pad (which keeps nothing). Each edit is one undo step.
class QBTDataSheetNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "DataSheetNodeEmb"
    static void registerInterfaceFile();

    explicit QBTDataSheetNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTDataSheetNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    void setNode(const TBNNodePtr& node) override;

    // Shows the sheet in the sheet editor and brings its window up.
    void openSheetEditorAction();
    void togglePersistenceAction();
    // Turning the scratch pad on turns persistence off, in the same undo step.
    void toggleScratchPadAction();

    QLabel* info() const { return m_info.data(); }
    ZWSegmentedControl* updateStyleSeg() const { return m_updateStyleSeg.data(); }
    QAbstractButton* enablePersistenceCheckbox() const { return m_enablePersistenceCheckbox.data(); }
    QAbstractButton* useAsScratchPadCheckbox() const { return m_useAsScratchPadCheckbox.data(); }

    // "This sheet has N rows." or "This sheet is empty.".
    static QString rowCountText(qint64 rows);
    // Shows the node, a data sheet, in the sheet editor.
    static void openSheetEditorForNode(const TBNNodePtr& node);

private:
    QPointer<QLabel> m_info;
    QPointer<ZWSegmentedControl> m_updateStyleSeg;
    QPointer<QAbstractButton> m_enablePersistenceCheckbox;
    QPointer<QAbstractButton> m_useAsScratchPadCheckbox;
};
