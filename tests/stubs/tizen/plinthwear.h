/* A stand-in for the main header of a generated Tizen wearable project named "plinthwear", as far as the
 * screens' C files of the screen tests use it: the app data with its window, naviframe, the main screen's
 * page box and page table and the visibility flags of the screens "home" and "detailView". */
#ifndef PLINTH_STUB_PLINTHWEAR_H
#define PLINTH_STUB_PLINTHWEAR_H

#include <Elementary.h>

typedef struct appdata {
    Evas_Object *win;
    Evas_Object *conform;
    Evas_Object *naviframe;
    Evas_Object *mainScreenBox;
    Evas_Object *mainScreenPages[2];
    Eina_Bool screenHomeVisible;
    Eina_Bool screenDetailViewVisible;
} appdata_s;

#endif
