/* A stand-in for what a generated Tizen wearable project declares for its screens' C code beyond the EFL
 * headers: the log call of the platform's dlog library, the app's log tag and its image folder. */
#ifndef PLINTH_STUB_TIZEN_APP_H
#define PLINTH_STUB_TIZEN_APP_H

#include <Elementary.h>

typedef enum {
    DLOG_UNKNOWN = 0, DLOG_DEFAULT, DLOG_VERBOSE, DLOG_DEBUG, DLOG_INFO, DLOG_WARN, DLOG_ERROR, DLOG_FATAL, DLOG_SILENT
} log_priority;

int dlog_print(log_priority prio, const char *tag, const char *fmt, ...);

#define LOG_TAG "plinthapp"
#define IMAGES_DIR "/opt/usr/apps/org.example.plinthapp/res/images"

#endif
