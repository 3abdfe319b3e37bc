#include "VivuDocumentServices.h"

VivuDocumentServices::~VivuDocumentServices() = default;
