/*
 * Builds and registers the movie panel once, loads it, and wires the path field's Return key and
 * the Browse button to the two load actions. Both actions go through _loadFromPath, which cleans
 * the path and hands it to the layer's movie node. On success it reports the modified node; on
 * failure it shows an alert; either way it refreshes the display. updateDisplay reads everything
 * it shows from the movie node and never from the fields, so after any load attempt the fields
 * show the node's current state.
 */
#include "VivuMovieLayerInspector.h"

#include "QBTInterfaceFileBuilding.h"
#include "VivuBitmapLayerInspector.h"
#include "VivuInspectorDelegate.h"
#include "VivuMovieBaseNode.h"
#include "VivuMovieLayer.h"
#include "ZWLog.h"
#include "ZWPrompter.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <mutex>

using namespace QBTInterfaceFileBuilding;

namespace {

// The widget tree the interface-file registry builds on demand. The object names given here are
// the outlet names that registerInterfaceFile lists and that the constructor looks up, so a rename
// must be made in all three places.
QWidget* buildPanel(QWidget* parent)
{
    auto* root = make<QWidget>(parent, nullptr, QRect(0, 0, 260, 56));
    root->setObjectName(VivuMovieLayerInspector::kInterfaceFileName);
    make<QLineEdit>(root, "_pathField", QRect(8, 6, 176, 20));
    make<QPushButton>(root, "_browseButton", QRect(188, 6, 64, 20))->setText(QStringLiteral("Browse…"));
    make<QLabel>(root, "_infoField", QRect(8, 32, 244, 17));
    return root;
}

QWidget* loadPanel()
{
    // Registration must come before the load. Because registerInterfaceFile is guarded by
    // call_once, calling it on every construction costs nothing after the first time.
    VivuMovieLayerInspector::registerInterfaceFile();
    return QBTInterfaceFile::load(VivuMovieLayerInspector::kInterfaceFileName);
}

} // namespace

const QString VivuMovieLayerInspector::kInterfaceFileName = QStringLiteral("MovieLayerProperties");

void VivuMovieLayerInspector::registerInterfaceFile()
{
    // call_once lets any number of inspectors be built while the file is registered only once,
    // even when the first constructions race.
    static std::once_flag once;
    std::call_once(once, [] {
        QBTInterfaceFile::registerFile(
            kInterfaceFileName,
            {{QStringLiteral("_pathField"), QStringLiteral("_browseButton"), QStringLiteral("_infoField")}, {}},
            buildPanel);
    });
}

QStringList VivuMovieLayerInspector::acceptedImageFileTypes()
{
    return {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v")};
}

// loadPanel runs while the base-class arguments are evaluated, so the panel exists before
// VivuInspector takes ownership of it as the view.
VivuMovieLayerInspector::VivuMovieLayerInspector(QObject* parent) : VivuInspector(loadPanel(), parent)
{
    QWidget* root = view();
    m_path = outlet<QLineEdit>(root, "_pathField");
    m_info = outlet<QLabel>(root, "_infoField");
    m_browse = outlet<QAbstractButton>(root, "_browseButton");
    // outlet returns null when the panel has no widget of that name and type, so each connection
    // is made only for a control that was found.
    if (m_path)
        connect(m_path, &QLineEdit::returnPressed, this, [this] { setPathAction(m_path); });
    if (m_browse)
        connect(m_browse, &QAbstractButton::clicked, this, [this] { browseForFileAction(m_browse); });
}

VivuMovieLayerInspector::~VivuMovieLayerInspector() = default;

VivuMovieLayer* VivuMovieLayerInspector::inspectedLayer() const
{
    return dynamic_cast<VivuMovieLayer*>(inspectedObject());
}

void VivuMovieLayerInspector::updateDisplay()
{
    VivuMovieLayer* layer = inspectedLayer();
    // With no movie layer, or while the delegate holds updates back, the fields keep whatever they
    // last showed.
    if (!layer || (delegate() && delegate()->updatesAreDisabledForInspector(this)))
        return;
    const std::shared_ptr<VivuMovieBaseNode> node = layer->movieNode();
    // A layer without a movie node is logged, and its fields are left untouched.
    if (!node) {
        ZWLog(QStringLiteral("*** %s: invalid source: %@"), ZW_METHOD_NAME, QStringLiteral("(none)"));
        return;
    }
    if (m_path)
        m_path->setText(VivuBitmapLayerInspector::displayPath(node->path()));
    if (m_info)
        m_info->setText(node->imageDescription());
}

void VivuMovieLayerInspector::setPathAction(QObject*)
{
    if (m_path)
        _loadFromPath(VivuBitmapLayerInspector::pathFromField(m_path->text()));
}

void VivuMovieLayerInspector::browseForFileAction(QObject*)
{
    VivuMovieLayer* layer = inspectedLayer();
    // Without a movie node there is nothing to load into, so no open panel is shown.
    if (!layer || !layer->movieNode())
        return;
    ZWOpenPanelOptions options;
    options.allowedFileTypes = acceptedImageFileTypes();
    options.window = view();
    // A cancelled panel gives no value and an empty path is ignored; either way nothing is loaded.
    if (const std::optional<QString> path = ZWPrompter::current()->runOpenPanel(options); path && !path->isEmpty())
        _loadFromPath(*path);
}

bool VivuMovieLayerInspector::_loadFromPath(const QString& path)
{
    VivuMovieLayer* layer = inspectedLayer();
    const std::shared_ptr<VivuMovieBaseNode> node = layer ? layer->movieNode() : nullptr;
    if (!node)
        return false;
    // cleanPath folds "." and ".." segments and repeated separators before the node tries the
    // file, e.g. "/a/./b//c.mov" becomes "/a/b/c.mov".
    if (!node->loadMovieFromPath(QDir::cleanPath(path))) {
        ZWPrompter::current()->runAlert(
            ZWAlertStyle::Warning, QStringLiteral("The file could not be loaded."),
            QStringLiteral("The movie may be in an unsupported format, or it does not contain any video tracks."),
            {QStringLiteral("Ok")}, view());
        // Refreshing after a failure puts the node's current path back in the field in place of
        // the text that failed.
        updateDisplay();
        return false;
    }
    notifyOfModifiedNode(node, false);
    updateDisplay();
    return true;
}
