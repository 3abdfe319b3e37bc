#pragma once

#include "QBTFragmentNodePreviewView.h"
#include "TBNNode.h"
#include "ZWNotificationToken.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <memory>

class QBTDocument;
class QBTFragment;
class QBTProjectNodeViewControllerDelegate;

// The content controller of a block on the project map: a small view with the controls of the block's
// node, loaded from an interface file whose name ends in "Emb", shown inside the block (the block view
// owns the controller, the controller its view). The base class serves every screen: the thumbnail
// (outlet _devicePreview) and the nav-bar check box (_hasNavBarCheckbox); subclasses serve the other
// node kinds and bring their controls.
//
// createViewControllerForNode picks the class by the node's kind (the first match of the table in
// QBTProjectNodeViewController.cpp) and the interface file by kind; kinds outside the table get none.
//
// Thumbnails are not rendered while a block is bound: a screen without one asks its delegate's thumbnail
// queue, and the block keeps showing the image it had until the new one arrives.
class QBTProjectNodeViewController : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinWidth = 100;
    static const QString kToggleNavBarActionName; // "Toggle Nav Bar"

    // A new controller for the node's kind with its view loaded, or none.
    static std::unique_ptr<QBTProjectNodeViewController> createViewControllerForNode(const TBNNodePtr& node);
    // The interface file a controller of the node loads; empty for a kind without controller.
    static QString interfaceFileNameForNode(const TBNNode& node);
    // The node's class name without everything up to and including its first "QBT", then "Emb".
    static QString derivedInterfaceFileName(const QString& className);
    // Registers the block interface files (idempotent).
    static void registerInterfaceFiles();

    explicit QBTProjectNodeViewController(const QString& interfaceFileName);
    ~QBTProjectNodeViewController() override;

    // The controller's class, as the factory names it.
    virtual QString controllerClassName() const { return QStringLiteral("QBTProjectNodeViewController"); }
    QString interfaceFileName() const { return m_interfaceFileName; }
    QWidget* view() const { return m_view.data(); }
    QBTFragmentNodePreviewView* devicePreview() const { return m_devicePreview.data(); }
    QAbstractButton* hasNavBarCheckbox() const { return m_hasNavBarCheckbox.data(); }

    TBNNodePtr node() const { return m_node.lock(); }
    // Binds the node and fills the controls; binding the same node again is the refresh.
    virtual void setNode(const TBNNodePtr& node);
    QBTProjectNodeViewControllerDelegate* delegate() const { return m_delegate; }
    // Not owned. A screen block still waiting for its thumbnail asks the new delegate's queue.
    void setDelegate(QBTProjectNodeViewControllerDelegate* delegate);

    // The block's label: the kind's (short) display name; "Screen", "Drawer" or "Tabs" for a plain
    // single-page screen by its menu format.
    virtual QString displayNameForNode() const;
    virtual double minWidth() const { return kMinWidth; }
    virtual double nodeCornerRounding() const { return 9; }

    // Lays out the screen concerned (the node, else the document's screen in editing) for its format in
    // editing and posts the patch change with this controller as sender.
    void _performClipLayoutAndNotify();
    // The nav-bar check box: flips the screen's nav bar as one undo step, "Toggle Nav Bar".
    void toggleHasNavBarAction();
    // The screen's thumbnail arrived from the queue.
    void thumbnailDidArrive();
    // The project graph changed: the node named under "modifiedNode", or an app-wide visual change,
    // binds the node again.
    void appPatchWasModified(const QVariantMap& userInfo);

    // The document of the node's project graph, else the delegate's.
    QBTDocument* nodeDocument() const;

    using AfterChange = std::function<void(const TBNNodePtr& node, QBTProjectNodeViewController* controller)>;

protected:
    // Sets `key` of the bound node through its property table as one undo step named `actionName` (the
    // document marked changed). `after` runs after the change and after every undo and redo of it, with
    // the node and this controller when it still lives, to post and refresh.
    void setNodeValueWithUndo(const QString& key, const QVariant& value, const QString& actionName,
                              const AfterChange& after);

private:
    void requestThumbnail();
    QBTDocument* document() const;

    QString m_interfaceFileName;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_header;
    QPointer<QBTFragmentNodePreviewView> m_devicePreview;
    QPointer<QAbstractButton> m_hasNavBarCheckbox;
    QRect m_previewFrame;
    std::weak_ptr<TBNNode> m_node;
    QBTProjectNodeViewControllerDelegate* m_delegate = nullptr;
    ZWNotificationToken m_graphObservation;
};
