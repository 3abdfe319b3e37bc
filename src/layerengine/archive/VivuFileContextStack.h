#pragma once

#include <QString>
#include <QStringList>

// The open file contexts of a project archiver or unarchiver: the folder components ("clip<tag>")
// that side files are written into or read from.
class VivuFileContextStack {
public:
    void enter(const QString& component);
    // Pops `component`; a component that is not the innermost one (an empty one included) is logged
    // under `caller` and leaves the stack as it is.
    void exit(const QString& component, const QString& caller);
    const QStringList& components() const { return m_components; }
    void setComponents(const QStringList& components) { m_components = components; }

private:
    QStringList m_components;
};
