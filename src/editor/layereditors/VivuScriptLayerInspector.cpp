/*
 * Labels a layer's edit button and info text by the kind of script content the layer holds. The
 * panel's widgets are built in code by buildPanel and registered once under kInterfaceFileName.
 * They are loaded before the VivuInspector base is constructed, and the constructor then finds the
 * label and button by their object names. updateDisplay reads the layer's script language on each
 * refresh and sets the button title and the info text. The button's clicks go to editScriptAction.
 */
#include "VivuScriptLayerInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"

#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The object names given here are the outlet names registered in registerInterfaceFile and looked
// up in the constructor, so all three places must change together.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 84));
    root->setObjectName(VivuScriptLayerInspector::kInterfaceFileName);
    auto* info = make<QLabel>(root, "_infoField", QRect(8, 6, 244, 44));
    info->setWordWrap(true);
    make<QPushButton>(root, "_editButton", QRect(152, 56, 100, 22))->setText(QStringLiteral("Edit Script"));
    return root;
}

// Registration comes first so the load finds the builder; this runs in the constructor's
// initializer list, before the base class exists.
QWidget* loadPanel()
{
    VivuScriptLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuScriptLayerInspector::kInterfaceFileName);
}

} // namespace

const QString VivuScriptLayerInspector::kInterfaceFileName = QStringLiteral("ScriptLayerProperties");

void VivuScriptLayerInspector::registerInterfaceFile()
{
    // std::call_once keeps the file registered a single time however many panels are created, even
    // if construction happens on several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(kInterfaceFileName, {{QStringLiteral("_infoField"), QStringLiteral("_editButton")}, {}},
                                       buildPanel);
    });
}

VivuScriptLayerInspector::VivuScriptLayerInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    // A name with no matching widget leaves the pointer null; every later use checks for that.
    m_info = outlet<QLabel>(view(), "_infoField");
    m_edit = outlet<QAbstractButton>(view(), "_editButton");
    if (m_edit)
        connect(m_edit, &QAbstractButton::clicked, this, [this] { editScriptAction(m_edit); });
}

VivuScriptLayerInspector::~VivuScriptLayerInspector() = default;

void VivuScriptLayerInspector::updateDisplay()
{
    auto* layer = dynamic_cast<VivuLayer*>(inspectedObject());
    // A non-layer inspected object, or a delegate that has disabled updates, leaves both controls
    // as they were.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    QString title;
    QString info;
    // Each of the three known language values sets both a title and a text; any other value falls
    // to the default with both left empty.
    switch (layer->layerScriptLanguage()) {
    case 0:
        title = QStringLiteral("Edit Script");
        info = QStringLiteral("This layer's contents are drawn by a JavaScript program.\nYou can find some readymade "
                              "scripts in the Script Editor window (click on \"Favorites\").");
        break;
    case 256:
        title = QStringLiteral("Edit HTML");
        info = QStringLiteral("This layer contains custom HTML text.\nClick 'Edit HTML' to modify the contents.");
        break;
    case 257:
        title = QStringLiteral("Edit Text");
        info = QStringLiteral("This layer contains styled text.\nClick 'Edit Text' to modify the text and its styles.");
        break;
    default:
        break;
    }
    // An empty title keeps the button's previous text, while the info label is still cleared; for
    // example an unknown language value leaves the title alone and blanks the label.
    if (m_edit && !title.isEmpty())
        m_edit->setText(title);
    if (m_info)
        m_info->setText(info);
}
