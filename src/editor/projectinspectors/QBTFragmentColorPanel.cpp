/*
 * Keeps one process-wide panel factory in a function-local static and builds panels through it,
 * giving null while none is installed.
 */
#include "QBTFragmentColorPanel.h"

namespace {

QBTFragmentColorPanel::Factory& factory()
{
    static QBTFragmentColorPanel::Factory installed;
    return installed;
}

} // namespace

void QBTFragmentColorPanel::setFactory(Factory made)
{
    factory() = std::move(made);
}

std::unique_ptr<QBTFragmentColorPanel> QBTFragmentColorPanel::make()
{
    return factory() ? factory()() : nullptr;
}
