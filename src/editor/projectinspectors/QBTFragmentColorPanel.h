#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The colour-source panel the screen inspector shows as its tab-bar colour section, as the inspector
// needs it: a view (owned by the panel) that holds the six colour choices, tagged 401 to 404, 499 and
// 600, and the colour well of a custom colour, named "customColorWell". The inspector wires those
// controls to its tab-bar colour action and stacks the view as a section. The application installs a
// factory for the shared colour-source panel; without one the screen inspector has no colour section.
class QBTFragmentColorPanel {
public:
    virtual ~QBTFragmentColorPanel() = default;
    virtual QWidget* view() const = 0;

    static constexpr int kChoiceTags[] = {401, 402, 403, 404, 499, 600};
    static inline const QString kCustomColorWellOutlet = QStringLiteral("customColorWell");

    using Factory = std::function<std::unique_ptr<QBTFragmentColorPanel>()>;
    // Registers (or, with null, removes) the factory; inspectors made later use it.
    static void setFactory(Factory factory);
    static std::unique_ptr<QBTFragmentColorPanel> make();
};
