#pragma once

// Registers the interface file "AppProperties" of the app settings inspector (once; later calls do
// nothing). Besides the ordinary controls it holds the voice-skill view "alexaSkillView", hidden, which
// the inspector shows alone in voice-skill projects.
void QBTRegisterAppPropertiesFile();
