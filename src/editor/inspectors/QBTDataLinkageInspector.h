#pragma once

#include "VivuInspector.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The "Data Runtime Linkage" pane: which value of a data-sheet row an element shows when it is filled
// from a row at run time. By default an element is linked by its name to the column of that name; a typed
// path replaces the name and may reach into a JSON value with names joined by dots. For an element that
// writes edited values back to its sheet (the list/grid) the pane also says whether edits are saved at
// once.
//
// With no path set, the field shows the element's name in grey. A typed path is stored trimmed of blanks
// and line ends; an empty one, or the element's own name, stores none. Every edit is one undo step.
//
// Main thread only.
class QBTDataLinkageInspector : public VivuInspector {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "DataLinkageProperties"
    static const QString kHelpMessage;       // "Linking an element with a data sheet"
    static const QString kHelpInformativeText;
    // The colours of a typed path and of the name shown in its place.
    static const QColor kPathColor;
    static const QColor kNameColor;

    QBTDataLinkageInspector();
    ~QBTDataLinkageInspector() override;

    QLineEdit* linkage() const { return m_linkage; }
    QCheckBox* saveImmediatelyCheckbox() const { return m_saveImmediately; }
    QPushButton* helpButton() const { return m_helpButton; }

    void updateDisplay() override;

    // --- actions
    void setDataLinkageAction();
    void setSavesImmediatelyAction();
    void showHelpAction();
    // A script editor changed the script of `object`: the screen in editing is reported changed and the
    // pane redisplays.
    void editorDidUpdateScriptForProjectObject(ZWObject* object);

    void runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps) override;

private:
    static constexpr int kTellFragmentLayoutChanged = kVivuInspectorFirstOwnFollowUp;

    static QWidget* loadView();
    void awakeFromNib();

    QLineEdit* m_linkage = nullptr;
    QCheckBox* m_saveImmediately = nullptr;
    QPushButton* m_helpButton = nullptr;
};
