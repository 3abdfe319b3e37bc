#pragma once

class QLineEdit;
class ZWNumberScrubField;

// Puts a number scrub field of interface tint `tint` where `field` was: same parent, place in its layout,
// geometry, name, tag, tool tip, enabling and value. The old field stays, hidden, as the holder of its
// connections: each action of the new field writes the value into it and sends its editingFinished, so
// whatever answered the old field answers the new one. Null `field` answers null.
ZWNumberScrubField* ZWReplaceInputFieldWithNumberScrubField(QLineEdit* field, int tint);
