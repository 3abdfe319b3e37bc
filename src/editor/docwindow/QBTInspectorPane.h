#pragma once

#include "QBTDocumentPane.h"

// The inspector slot (subview 1 of "projectAndInspectorTop"): the project window calls nothing of the
// inspector host (QBTInspectorViewController) beyond what every pane offers.
class QBTInspectorPane : public QBTDocumentPane {};
