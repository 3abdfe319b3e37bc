#pragma once

class QBTDocument;
class QWidget;

// What the export command asks before an interactive export: show the document's export settings,
// let the user change them, and say whether to export. The application installs the export settings
// window at an interactive launch; batch runs install nothing, so no window can appear in them.
class QBTExportSetupRunning {
public:
    virtual ~QBTExportSetupRunning();

    // Shows `document`'s settings, with the box of export targets when `showsTargets`, over `parent`
    // (none: the active window), until the user decides. 1: export (the settings are stored in the
    // document), 0: cancel (the document is as it was).
    virtual int runModal(QBTDocument& document, bool showsTargets, QWidget* parent) = 0;

    // The installed implementation; none in batch runs.
    static QBTExportSetupRunning* installed();
    // Installs `runner` (none: nothing) and answers the one it replaces. The runner must outlive its
    // installation.
    static QBTExportSetupRunning* install(QBTExportSetupRunning* runner);

    // Installs a runner for the lifetime of the scope and puts the previous one back.
    class Scope {
    public:
        explicit Scope(QBTExportSetupRunning* runner) : m_previous(install(runner)) {}
        ~Scope() { install(m_previous); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QBTExportSetupRunning* m_previous;
    };
};
