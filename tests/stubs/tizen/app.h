/* A stand-in for the app framework calls a generated Tizen wearable project makes: the UI app's life
 * cycle. Declares only what the generated code uses; PlinthTizenPlatform.c defines it for link checks. */
#ifndef PLINTH_STUB_TIZEN_APP_FRAMEWORK_H
#define PLINTH_STUB_TIZEN_APP_FRAMEWORK_H

#include <stdbool.h>

typedef struct plinth_app_control_s *app_control_h;

typedef bool (*app_create_cb)(void *user_data);
typedef void (*app_terminate_cb)(void *user_data);
typedef void (*app_pause_cb)(void *user_data);
typedef void (*app_resume_cb)(void *user_data);
typedef void (*app_control_cb)(app_control_h app_control, void *user_data);

typedef struct {
    app_create_cb create;
    app_terminate_cb terminate;
    app_pause_cb pause;
    app_resume_cb resume;
    app_control_cb app_control;
} ui_app_lifecycle_callback_s;

enum { APP_ERROR_NONE = 0 };

int ui_app_main(int argc, char **argv, ui_app_lifecycle_callback_s *callback, void *user_data);
void ui_app_exit(void);

#endif
