/*
 * Gives every owner, copies included, a fresh shared cell that holds its own address. Areas watch
 * that cell weakly, and it expires when the owner is destroyed.
 */
#include "ZWTrackingAreaOwner.h"

ZWTrackingAreaOwner::ZWTrackingAreaOwner() : m_liveness(std::make_shared<ZWTrackingAreaOwner*>(this)) {}

ZWTrackingAreaOwner::ZWTrackingAreaOwner(const ZWTrackingAreaOwner&) : ZWTrackingAreaOwner() {}

ZWTrackingAreaOwner::~ZWTrackingAreaOwner() = default;

void ZWTrackingAreaOwner::mouseEntered(const ZWEvent&) {}

void ZWTrackingAreaOwner::mouseExited(const ZWEvent&) {}

void ZWTrackingAreaOwner::mouseMoved(const ZWEvent&) {}
