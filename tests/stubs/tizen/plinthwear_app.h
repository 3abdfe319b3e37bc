/* A stand-in for the application header of a generated Tizen wearable project named "plinthwear", as far
 * as the screens' C files use it: the app data with its window and the main screen's page box. */
#ifndef PLINTH_STUB_PLINTHWEAR_APP_H
#define PLINTH_STUB_PLINTHWEAR_APP_H

#include <Elementary.h>

typedef struct appdata {
    Evas_Object *win;
    Evas_Object *conform;
    Evas_Object *mainScreenPages;
} appdata_s;

#endif
