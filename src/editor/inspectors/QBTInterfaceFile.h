#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Inspector views are built in code where the platform loaded interface files. Each named file is a
// builder that makes the widget tree, names every outlet's widget after the outlet (its objectName)
// and sets the tags, and a declaration of those outlets and tags, so code binding them and tests can
// rely on what a file offers.
class QBTInterfaceFile {
public:
    struct Declaration {
        QStringList outlets;
        QList<int> tags;
    };
    // Makes the file's widget tree under `parent` and answers its root.
    using Builder = std::function<QWidget*(QWidget* parent)>;

    // Registers (or replaces) the file `name`.
    static void registerFile(const QString& name, const Declaration& declaration, const Builder& builder);
    static bool isRegistered(const QString& name);
    static QStringList registeredNames();
    // What the file declares; empty for an unknown name.
    static Declaration declaration(const QString& name);
    // The file's view; an unknown name logs and answers an empty view.
    static QWidget* load(const QString& name, QWidget* parent = nullptr);
    // The widget of `outlet` in a loaded view, or null.
    static QWidget* outlet(QWidget* root, const QString& outlet);
};
