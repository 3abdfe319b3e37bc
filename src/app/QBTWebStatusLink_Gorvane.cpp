/*
 * Creates the edition's link, installs it as the shared one and returns a non-owning pointer to
 * it.
 */
#include "QBTWebStatusLink_Gorvane.h"

QBTWebStatusLink_Gorvane* QBTWebStatusLink_Gorvane::create()
{
    auto link = std::make_unique<QBTWebStatusLink_Gorvane>();
    // The pointer is taken before ownership moves into the shared slot.
    QBTWebStatusLink_Gorvane* made = link.get();
    _setSharedWebStatusLink(std::move(link));
    return made;
}
