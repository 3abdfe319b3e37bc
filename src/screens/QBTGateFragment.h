#pragma once

#include "QBTMenuFragment.h"

class QBTLoginWebService;

// How a login gate checks what the user entered.
enum QBTGateType : quint64 {
    QBTGateTypePassword = 0,   // the password element's text must equal singlePassword
    QBTGateTypeWebService = 1, // the web-service node checks the login
    QBTGateTypeURL = 2,        // a request to serviceURL (no generated code sends it)
};

// The login gate: a single-page screen in front of the protected part of the designed app. The user
// enters a password, or a login that a web-service node checks, and goes on to the success or the
// failure target. The gate publishes "unlock" and "relock"; its writer (QBTGateFragmentExport) writes their
// code.
//
// Ownership: the gate owns its strings; the password element (owned by one of the gate's containers),
// the web-service node and the targets (owned by the project graph) are weak references.
//
// Main thread only.
class QBTGateFragment : public QBTMenuFragment {
    ZW_OBJECT(QBTGateFragment, QBTMenuFragment)
public:
    static const QString kPasswordContainerName;     // "password"
    static const QString kFixPasswordFieldInFlowKey; // "QBT::fix::defaultPasswordFieldInScrollFlow"

    explicit QBTGateFragment(const QString& name = QString());
    ~QBTGateFragment() override;
    static void defineProperties(ZWClassInfo& info);

    static QString displayNameOfKind() { return QStringLiteral("Login Gate"); }
    QString kindDisplayName() const override { return displayNameOfKind(); }

    // --- properties
    quint64 gateType() const { return m_gateType; }
    void setGateType(quint64 type) { m_gateType = type; }
    quint64 displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(quint64 format) { m_displayFormat = format; }
    QString singlePassword() const { return m_singlePassword; }
    void setSinglePassword(const QString& password) { m_singlePassword = password; }
    QString serviceURL() const { return m_serviceURL; }
    void setServiceURL(const QString& url) { m_serviceURL = url; }
    QBTClipBaseElementPtr passwordProvidingClip() const { return m_passwordProvidingClip.lock(); }
    void setPasswordProvidingClip(const QBTClipBaseElementPtr& element) { m_passwordProvidingClip = element; }
    bool saveSuccessfulLoginOnDevice() const { return m_saveSuccessfulLoginOnDevice; }
    void setSaveSuccessfulLoginOnDevice(bool value) { m_saveSuccessfulLoginOnDevice = value; }
    // The stored node; when none is stored, the first node of the project whose plug-in can write login
    // code, which is then stored. None outside a project.
    QBTProjectNodePtr webServiceInProject();
    QBTProjectNodePtr storedWebServiceInProject() const { return m_webServiceInProject.lock(); }
    void setWebServiceInProject(const QBTProjectNodePtr& node) { m_webServiceInProject = node; }
    ZWObjectPtr targetInProject_onSuccess() const { return m_targetOnSuccess.lock(); }
    void setTargetInProject_onSuccess(const ZWObjectPtr& target) { m_targetOnSuccess = target; }
    ZWObjectPtr targetInProject_onFailure() const { return m_targetOnFailure.lock(); }
    void setTargetInProject_onFailure(const ZWObjectPtr& target) { m_targetOnFailure = target; }
    // The login interface of a node, or none.
    static QBTLoginWebService* loginServiceOf(const ZWObjectPtr& node);
    // The login service of a web-service gate (its stored node's), or none; its writer writes the code.
    QBTLoginWebService* storedLoginService() const;

    // --- single-page screen
    // The single-page screen's containers, then the "password" field, first in "Scroll Flow".
    void makeDefaultClipContainers() override;
    bool supportsMasterScreenGuides() const override { return true; }
    // Drops references to nodes that left the project (the password element is left alone).
    void appPatchWasModified(const ZWNotification& notification) override;
    void addLinkedFragmentsInSelfAndClips(const QList<QBTClipBaseElementPtr>& objects,
                                          QSet<QBTFragment*>& set) const override;
    // The base screen's actions, then "unlock" and "relock".
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;
    // The description of "unlock" for a gate type; unknown types are described as a password gate.
    static QString unlockDescriptionForGateType(quint64 type);

    // --- copy and archive
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    // The gate's first login text field container's element, or none.
    QBTClipBaseElementPtr firstGateTextFieldClip() const;
    // Gates stored before the password field went into "Scroll Flow": ungrouped containers after the
    // status bar join that group.
    void moveUngroupedClipContainersIntoScrollFlow();

    quint64 m_gateType = QBTGateTypePassword;
    quint64 m_displayFormat = 0;
    QString m_singlePassword;
    QString m_serviceURL;
    std::weak_ptr<QBTClipBaseElement> m_passwordProvidingClip;
    bool m_saveSuccessfulLoginOnDevice = false;
    std::weak_ptr<QBTProjectNode> m_webServiceInProject;
    std::weak_ptr<ZWObject> m_targetOnSuccess;
    std::weak_ptr<ZWObject> m_targetOnFailure;
};

using QBTGateFragmentPtr = std::shared_ptr<QBTGateFragment>;
