/*
 * Defines the out-of-line virtual destructor of the closable pop-up interface.
 */
#include "QBTClosablePopUp.h"

QBTClosablePopUp::~QBTClosablePopUp() = default;
