#pragma once

#include "QBTLayoutRule.h"
#include "QBTScreenFormatPropertyOverride.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QBTClipLayoutRuleViewControllerDelegate;
class QCheckBox;
class QWidget;
class ZWNumberScrubField;
class ZWPopUpButton;
class ZWSegmentedControl;

// The editor of one edge rule of an element: whether the edge is aligned at all, what it is aligned to
// (segment 0 the screen or the enclosing container, 1 the scroll flow, 2 a keyline) and the offset from
// it, as points, percent of the screen side and hundredths of a grid unit, with a per-format override
// of the point offset (the "Override" button, tag 601).
//
// The editor never changes the model: it shows a rule (takeValuesFromLayoutRule), builds a fresh rule
// from its controls on request (layoutRuleWithUIValues) and reports every user action to its delegate,
// which decides what happens to the selected elements.
//
// Main thread only.
class QBTClipLayoutRuleViewController : public QObject {
    Q_OBJECT
public:
    static const QString kInterfaceFileName;     // "ClipLayoutRule"
    static const QString kPointOffsetProperty;   // "pointOffsetFromConstrainer"
    static constexpr int kOverrideButtonTag = 601;
    // The constrainer segments.
    static constexpr int kScreenSegment = 0;
    static constexpr int kFlowSegment = 1;
    static constexpr int kKeylineSegment = 2;

    // Loads the interface file and sets the controls up; the editor owns its view.
    QBTClipLayoutRuleViewController();
    ~QBTClipLayoutRuleViewController() override;

    QWidget* view() const { return m_view; }

    // --- outlets
    QCheckBox* titleCheckbox() const { return m_titleCheckbox; }
    ZWSegmentedControl* constrainerSel() const { return m_constrainerSel; }
    ZWPopUpButton* guideSel() const { return m_guideSel; }
    QCheckBox* centerCheckbox() const { return m_centerCheckbox; }
    ZWNumberScrubField* offsetInPointsField() const { return m_offsetInPointsField; }
    ZWNumberScrubField* offsetScreenPropField() const { return m_offsetScreenPropField; }
    ZWNumberScrubField* offsetGridPropField() const { return m_offsetGridPropField; }
    ZWSegmentedControl* overrideButton() const { return m_overrideButton; }

    // --- state
    // Whether the edge has a rule: the title check box and the controls together. Off also shows
    // segment 0, zeros and no keyline, and forgets the base offset and override copy kept from the
    // rule shown last, so a rule built after the edge is turned on again starts from nothing.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Whether segment 0 means the enclosing container ("Container") rather than the screen ("Screen").
    bool isInContainer() const { return m_inContainer; }
    void setInContainer(bool inContainer);
    quint64 layoutEdge() const { return m_layoutEdge; }
    void setLayoutEdge(quint64 edge) { m_layoutEdge = edge; }
    QBTClipLayoutRuleViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QBTClipLayoutRuleViewControllerDelegate* delegate) { m_delegate = delegate; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The segment shown by the last takeValuesFromLayoutRule.
    int lastConstrainerValue() const { return m_lastConstrainerValue; }
    // The shown rule's base point offset (0 after a constrainer change or with the edge off).
    double baseOffsetInPoints() const { return m_baseOffsetInPoints; }
    // The editor's own copy of the shown rule's point-offset override.
    QBTScreenFormatPropertyOverridePtr offsetInPointsOverride() const { return m_offsetInPointsOverride; }
    void setOffsetInPointsOverride(const QBTScreenFormatPropertyOverridePtr& override);

    // Shows `rule`: its constrainer segment, its keyline, the point offset of the format in editing
    // (the override's value when it holds one, which selects the override button), percent and grid.
    void takeValuesFromLayoutRule(const QBTLayoutRule& rule);
    // A fresh rule from the controls, its edges left 0 for the caller. With an override value for the
    // format in editing, the typed points go into (a copy of) the override and the base offset stays.
    // A keyline rule built while no keyline is chosen has no custom constrainer.
    QBTLayoutRulePtr layoutRuleWithUIValues();
    // Whether the controls describe a rule that can place the edge: the keyline segment needs a keyline.
    bool hasCompleteRule() const;

    // --- actions (each takes the sending control)
    void toggleEnabledAction(QObject* sender);
    void selectLayoutConstrainerAction(QObject* sender);
    void setOffsetAction(QObject* sender);
    void showOverrideMenuAction(QObject* sender);

private:
    static QWidget* loadView();
    void awakeFromNib();
    QBTMobileScreenFormat currentFormat();
    // Rebuilds the keyline menu: the delegate's valid keylines on segment 2, nothing elsewhere.
    void populateGuidesPopup();
    void setFieldsEnabled(bool enabled);

    QPointer<QWidget> m_view;
    QCheckBox* m_titleCheckbox = nullptr;
    ZWSegmentedControl* m_constrainerSel = nullptr;
    ZWPopUpButton* m_guideSel = nullptr;
    QCheckBox* m_centerCheckbox = nullptr;
    ZWNumberScrubField* m_offsetInPointsField = nullptr;
    ZWNumberScrubField* m_offsetScreenPropField = nullptr;
    ZWNumberScrubField* m_offsetGridPropField = nullptr;
    ZWSegmentedControl* m_overrideButton = nullptr;

    bool m_enabled = false;
    bool m_inContainer = false;
    quint64 m_layoutEdge = QBTLayoutEdgeNone;
    QBTClipLayoutRuleViewControllerDelegate* m_delegate = nullptr;
    int m_tag = 0;
    int m_lastConstrainerValue = kScreenSegment;
    double m_baseOffsetInPoints = 0;
    QBTScreenFormatPropertyOverridePtr m_offsetInPointsOverride;
};
