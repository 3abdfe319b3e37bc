/*
 * Defines the page interface's destructor out of line, with default behaviour.
 */
#include "QBTWebPage.h"

QBTWebPage::~QBTWebPage() = default;
