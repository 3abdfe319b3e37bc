/*
 * Registers class info for each ZW_OBJECT test class under its base.
 */
#include "CodegenTestDoubles.h"

ZW_DEFINE_CLASS(TestFragment, TBNNode)
ZW_DEFINE_CLASS(TestNestedFragment, TestFragment)
ZW_DEFINE_CLASS(TestDataSheetNode, TBNNode)
ZW_DEFINE_CLASS(TestAppDataPublisherNode, TBNNode)
