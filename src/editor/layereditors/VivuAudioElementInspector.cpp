/*
 * Builds the audio element panel's two check boxes, registers them once as an interface file and
 * loads a copy for each inspector. The constructor finds the boxes by name and connects their
 * clicks to the toggle actions. updateDisplay copies the inspected element's preload and
 * uncompressed-audio flags into them. Each toggle writes its box's state back through applyEdit
 * with a refresh follow-up and its own undo name.
 */
#include "VivuAudioElementInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuAudioElement.h"

#include <QCheckBox>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 56));
    root->setObjectName(VivuAudioElementInspector::kInterfaceFileName);
    // These object names are the ones registered as outlets and looked up in the constructor.
    make<QCheckBox>(root, "_preloadCheckBox", QRect(8, 6, 244, 18))->setText(QStringLiteral("Preload audio"));
    make<QCheckBox>(root, "_includeUncompressedCheckBox", QRect(8, 32, 244, 18))
        ->setText(QStringLiteral("Include uncompressed audio"));
    return root;
}

QWidget* loadPanel()
{
    VivuAudioElementInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuAudioElementInspector::kInterfaceFileName);
}

} // namespace

const QString VivuAudioElementInspector::kInterfaceFileName = QStringLiteral("AudioElementProperties");

void VivuAudioElementInspector::registerInterfaceFile()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_preloadCheckBox"), QStringLiteral("_includeUncompressedCheckBox")}, {}}, buildPanel);
    });
}

VivuAudioElementInspector::VivuAudioElementInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    // Either outlet may be null; every later use checks it.
    m_preload = outlet<QCheckBox>(view(), "_preloadCheckBox");
    m_uncompressed = outlet<QCheckBox>(view(), "_includeUncompressedCheckBox");
    if (m_preload)
        connect(m_preload, &QAbstractButton::clicked, this, [this] { togglePreloadAction(m_preload); });
    if (m_uncompressed)
        connect(m_uncompressed, &QAbstractButton::clicked, this,
                [this] { toggleIncludeUncompressedAction(m_uncompressed); });
}

VivuAudioElementInspector::~VivuAudioElementInspector() = default;

VivuAudioElement* VivuAudioElementInspector::inspectedElement() const
{
    // Null for anything other than a VivuAudioElement. In that case updateDisplay leaves both
    // boxes as they are and the toggles do nothing.
    return dynamic_cast<VivuAudioElement*>(inspectedObject());
}

void VivuAudioElementInspector::updateDisplay()
{
    VivuAudioElement* element = inspectedElement();
    if (!element)
        return;
    if (m_uncompressed)
        m_uncompressed->setChecked(element->exportsUncompressedAudio());
    if (m_preload)
        m_preload->setChecked(element->preloadsPublishedAudio());
}

void VivuAudioElementInspector::togglePreloadAction(QObject*)
{
    if (VivuAudioElement* element = inspectedElement(); element && m_preload)
        applyEdit({element}, QStringLiteral("preloadsPublishedAudio"), m_preload->isChecked(),
                  VivuInspectorFollowUp::Refresh, QStringLiteral("Toggle Audio Element Preload"));
}

void VivuAudioElementInspector::toggleIncludeUncompressedAction(QObject*)
{
    if (VivuAudioElement* element = inspectedElement(); element && m_uncompressed)
        applyEdit({element}, QStringLiteral("exportsUncompressedAudio"), m_uncompressed->isChecked(),
                  VivuInspectorFollowUp::Refresh, QStringLiteral("Toggle Audio Element Property"));
}
