// The plug-in bundle writer of the plug-in tests, built into this target too.
#include "../../plugins/PluginTestBundles.cpp"
