/* A small stand-in for the Tizen logging declarations and the definitions a generated Tizen app gives its
 * screen code (LOG_TAG, IMAGES_DIR), so that tests can check the code with a compiler's syntax pass. */
#ifndef PLINTH_STUB_TIZEN_DLOG_H
#define PLINTH_STUB_TIZEN_DLOG_H

typedef enum {
    DLOG_UNKNOWN = 0, DLOG_DEFAULT, DLOG_VERBOSE, DLOG_DEBUG, DLOG_INFO, DLOG_WARN, DLOG_ERROR, DLOG_FATAL, DLOG_SILENT
} log_priority;

int dlog_print(log_priority prio, const char *tag, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

#ifndef LOG_TAG
#define LOG_TAG "plinthapp"
#endif
#ifndef IMAGES_DIR
#define IMAGES_DIR "/opt/usr/apps/plinthapp/res/images"
#endif

#endif
