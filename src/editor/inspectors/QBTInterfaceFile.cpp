/*
 * Keeps a process-wide table from file name to its outlet declaration and widget builder, and
 * loads views from it by name. Loading never answers null: a missing name or failed builder yields
 * an empty widget and a log line.
 */
#include "QBTInterfaceFile.h"

#include "ZWLog.h"

#include <QMap>
#include <QWidget>

namespace {

struct Entry {
    QBTInterfaceFile::Declaration declaration;
    QBTInterfaceFile::Builder builder;
};

QMap<QString, Entry>& registry()
{
    // A function-local static is built on first use, so registration from other static
    // initialisers cannot run before the table exists.
    static QMap<QString, Entry> files;
    return files;
}

} // namespace

void QBTInterfaceFile::registerFile(const QString& name, const Declaration& declaration, const Builder& builder)
{
    registry().insert(name, Entry{declaration, builder});
}

bool QBTInterfaceFile::isRegistered(const QString& name)
{
    return registry().contains(name);
}

QStringList QBTInterfaceFile::registeredNames()
{
    return registry().keys();
}

QBTInterfaceFile::Declaration QBTInterfaceFile::declaration(const QString& name)
{
    return registry().value(name).declaration;
}

QWidget* QBTInterfaceFile::load(const QString& name, QWidget* parent)
{
    const auto it = registry().constFind(name);
    // A registered name with an empty builder, or a builder that answers null, takes the same
    // fallback as an unknown name.
    QWidget* root = it != registry().constEnd() && it->builder ? it->builder(parent) : nullptr;
    if (!root) {
        ZWLog(QStringLiteral("** -[QBTInterfaceFile load]: no interface file named \"%@\"; an empty view stands in"),
              name);
        root = new QWidget(parent);
    }
    return root;
}

QWidget* QBTInterfaceFile::outlet(QWidget* root, const QString& outlet)
{
    if (!root || outlet.isEmpty())
        return nullptr;
    // findChild searches only descendants, so the root is checked first. This lets an outlet name
    // the root itself.
    if (root->objectName() == outlet)
        return root;
    return root->findChild<QWidget*>(outlet);
}
