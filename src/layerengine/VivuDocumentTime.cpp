/*
 * Out-of-line defaulted destructors for the three document interfaces declared in the header.
 */
#include "VivuDocumentTime.h"

VivuDocumentTime::~VivuDocumentTime() = default;
VivuDocumentAsset::~VivuDocumentAsset() = default;

VivuPlaybackDocument::~VivuPlaybackDocument() = default;
