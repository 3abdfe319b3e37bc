#pragma once

#include "QBTProjectNodeViewController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

// The content controller of an asset folder's block: the folder's path, and a button that lets the
// designer choose another folder. The choice is one undo step, "Set Asset Folder"; it and its replays
// tell the project graph and lay out the screen in editing again.
class QBTAssetFolderNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;    // "AssetFolderNodeEmb"
    static const QString kSetFolderActionName;  // "Set Asset Folder"
    static void registerInterfaceFile();

    explicit QBTAssetFolderNodeViewController(const QString& interfaceFileName);
    QString controllerClassName() const override { return QStringLiteral("QBTAssetFolderNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }

    void setNode(const TBNNodePtr& node) override;
    // Shows the folder's path (nothing for a new block).
    void updateDisplay();
    // Asks the prompter for one folder; a chosen folder becomes the block's folder. Cancel changes nothing.
    void browseForFolderAction();

    QLabel* folderPathField() const { return m_folderPathField.data(); }
    QAbstractButton* browseButton() const { return m_browseButton.data(); }

private:
    QPointer<QLabel> m_folderPathField;
    QPointer<QAbstractButton> m_browseButton;
};
