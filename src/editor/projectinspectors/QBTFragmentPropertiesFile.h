#pragma once

// Registers the interface file "FragmentProperties" of the screen inspector (once; later calls do
// nothing). Its root is as wide as its host makes it; the upper part's containers and every section
// view follow that width.
void QBTRegisterFragmentPropertiesFile();
