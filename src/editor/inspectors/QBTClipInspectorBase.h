#pragma once

#include "QBTScreenFormatPropertyOverride.h"
#include "VivuInspector.h"
#include "ZWMenuModel.h"
#include "ZWObjectRef.h"

#include <QList>
#include <QRectF>
#include <QVariantMap>

class ZWNotification;
class ZWSegmentedControl;

// The base of the panes that edit elements placed on a screen and the parts of their layout. It adds
// to VivuInspector:
//
// - Per-format overrides. An overridable property P of an element (or of one of its layout rules)
//   keeps its per-format values in a QBTScreenFormatPropertyOverride under the key "POverride". The
//   base makes the small "Override" button that sits next to the property's control, opens the
//   override menu when it is pressed and sets or clears the value of the format in editing, as one
//   undo step ("Toggle Override").
// - Layout-and-notify: after an edit that changes geometry, the screen in editing is laid out again for
//   its format in editing and the patch-modified notification names the elements laid out
//   ("layoutModifiedForClips"), so every pane showing them refreshes.
//
// The base refreshes when the format in editing of a screen of its own document changes.
//
// Main thread only.
class QBTClipInspectorBase : public VivuInspector {
    Q_OBJECT
public:
    // The tags of the override buttons of the panes.
    static constexpr int kContentSizeOverrideTag = 500;
    static constexpr int kFollowsLayoutFlowOverrideTag = 501;
    static constexpr int kContributesToLayoutFlowOverrideTag = 502;
    static constexpr int kPointOffsetOverrideTag = 601;
    static constexpr int kFontSizeOverrideTag = 701;
    static constexpr int kLineSpacingOverrideTag = 702;
    static constexpr int kKerningOverrideTag = 703;
    // The name of the undo step of a toggle.
    static const QString kToggleOverrideActionName; // "Toggle Override"

    explicit QBTClipInspectorBase(QWidget* view = nullptr, QObject* parent = nullptr);
    ~QBTClipInspectorBase() override;

    // --- override buttons
    // A one-segment "Override" control (54 × 18 points whatever the frame's size, interface tint 2, each
    // click toggling the segment, mini size, 9 pt labels) at the frame's origin in `superview`, which
    // keeps it. Pressing it calls showOverrideMenuAction with the button.
    ZWSegmentedControl* createOverrideButtonWithFrame(const QRectF& frame, QWidget* superview);
    // The same control in the view's parent, at the view's right edge and 2 points below its top, with
    // the view's size policy and `tag`.
    ZWSegmentedControl* createOverrideButtonNextToView(QWidget* view, int tag);
    // Shows the override menu of the pressed button: each pane maps the button (by its tag) to an
    // override and its holder and calls showPopupMenuForOverride. Does nothing in the base.
    virtual void showOverrideMenuAction(QObject* sender);

    // --- the override menu
    // Remembers `target` (the object that holds the override: the inspected element or one of its
    // layout rules), shows the override menu as a context menu at `sender` and refreshes when it has
    // closed. Without an override: an alert asks the user to report the fault; nothing changes.
    void showPopupMenuForOverride(const QBTScreenFormatPropertyOverridePtr& override, ZWObject* target,
                                  QWidget* sender);
    // The menu of `override` for the format in editing: on the screen's base format an explanation of
    // how to make an override; "Clear override" or "Set override" (not on the base format without an
    // override for it); a separator; the overridden formats by device name and screen information, or
    // "No overrides set".
    ZWMenuModel populateOverrideMenuForOverride(const QBTScreenFormatPropertyOverridePtr& override);
    // The action of the menu's set or clear item, whose represented object is the override: clears the
    // value of the format in editing when there is one, else stores the property's current value for it;
    // marks the inspected element for layout; registers "Toggle Override" with a copy of the override as
    // it was.
    void toggleOverrideAction(const ZWMenuItem& item);
    // The holder of the override whose menu was shown last (it stays after the menu closed).
    ZWObject* overrideTarget() const { return m_overrideTarget.zwObject(); }

    // --- layout-and-notify
    // Marks each element of `elements` for layout, lays the screen in editing out for its format in
    // editing and posts the patch-modified notification with {"sender", "layoutModifiedForClips"} plus
    // `extraUserInfo`. An empty list is logged and does nothing.
    void _performClipLayoutAndNotify(const QList<ZWObject*>& elements, const QVariantMap& extraUserInfo = {});
    // The same for the inspected objects when there are any, else for the inspected object.
    void performClipLayoutAndNotify();
    void performClipLayoutAndNotifyWithAdditionalUserInfo(const QVariantMap& extraUserInfo);
    // The layout-and-notify follow-up of applyEdit goes the same way.
    void performLayoutAndNotify(const QList<ZWObject*>& targets) override;

    // --- undo of layout properties
    // Replays {"target", "property", "value"} (no "value": none), as the panes register for layout
    // properties: sets the value, lays out and reports the element concerned (the target, or the
    // record's "element" for a layout rule), refreshes when the target is inspected and registers the
    // reverse, which keeps the step's name.
    void _setClipLayoutPropertyFromUndo(const QVariantMap& record);

    // --- format changes
    // Refreshes when the notification's screen belongs to this inspector's document.
    virtual void screenFormatInEditingDidChange(const ZWNotification& notification);

private:
    ZWObjectRef m_overrideTarget;
};
