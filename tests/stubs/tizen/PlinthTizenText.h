/* A stand-in for what a generated Tizen wearable project declares for the text labels of its screens beyond
 * the EFL headers: the type of the text buffers and the app's base font and style. */
#ifndef PLINTH_STUB_TIZEN_TEXT_H
#define PLINTH_STUB_TIZEN_TEXT_H

#include <Elementary.h>
#include <stdio.h>

typedef char __text_buffer_1k[1024];

#define APP_BASE_FONT "Tizen"
#define APP_BASE_FONT_STYLE "Regular"

#endif
