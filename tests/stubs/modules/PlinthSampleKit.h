/* A module that a plug-in element of the tests imports into its screen's controller. */
#ifndef PLINTH_STUB_SAMPLE_KIT_H
#define PLINTH_STUB_SAMPLE_KIT_H

void PlinthSampleKitStart(void);

#endif
