#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class QBTFragment;

// The step after an edit that changes geometry, the one place the editor's panes take it: each element
// of `elements` (model objects as variants; other objects are passed on unmarked) is marked for layout,
// `screen` lays itself out for its format in editing, and the patch-modified notification goes out with
// the screen's tiled patch as its object and the user info "sender" (when valid), "layoutModifiedForClips"
// (the elements, when given) and the entries of `extraUserInfo`.
void QBTPerformClipLayoutAndNotify(QBTFragment& screen, const QVariant& sender,
                                   const std::optional<QVariantList>& elements, const QVariantMap& extraUserInfo = {});
