/* Definitions of the stand-in Tizen calls (app.h, sap.h, dlog.h), so that a generated project links
 * against the EFL libraries with no undefined symbol. They do nothing. */
#include <stdarg.h>
#include <stddef.h>
#include "app.h"
#include "dlog.h"
#include "sap.h"

/* Ignores every argument, never reads the variadic list and answers 0, so log calls print nothing. */
int dlog_print(log_priority prio, const char *tag, const char *fmt, ...)
{
    (void)prio;
    (void)tag;
    (void)fmt;
    return 0;
}

/* Answers APP_ERROR_NONE without calling any lifecycle callback, so create, terminate and the
   other callbacks never run. */
int ui_app_main(int argc, char **argv, ui_app_lifecycle_callback_s *callback, void *user_data)
{
    (void)argc;
    (void)argv;
    (void)callback;
    (void)user_data;
    return APP_ERROR_NONE;
}

void ui_app_exit(void)
{
}

int sap_agent_create(sap_agent_h *agent)
{
    /* A non-null handle pointer is cleared to NULL, so the caller never holds an uninitialized
       handle. The failure result stops a connection sequence at its first step. */
    if (agent)
        *agent = NULL;
    return SAP_RESULT_FAILURE;
}

int sap_agent_initialize(sap_agent_h agent, const char *profile_id, sap_agent_role_e role,
                         sap_agent_initialized_cb callback, void *user_data)
{
    (void)agent;
    (void)profile_id;
    (void)role;
    (void)callback;
    (void)user_data;
    /* Each setup call answers SAP_RESULT_FAILURE and keeps no callback, so no callback passed to
       them is ever invoked. */
    return SAP_RESULT_FAILURE;
}

int sap_agent_find_peer_agent(sap_agent_h agent, sap_peer_agent_found_cb callback, void *user_data)
{
    (void)agent;
    (void)callback;
    (void)user_data;
    return SAP_RESULT_FAILURE;
}

int sap_agent_request_service_connection(sap_agent_h agent, sap_peer_agent_h peer,
                                         sap_service_connection_established_cb callback, void *user_data)
{
    (void)agent;
    (void)peer;
    (void)callback;
    (void)user_data;
    return SAP_RESULT_FAILURE;
}

int sap_socket_set_data_received_cb(sap_socket_h socket, sap_socket_data_received_cb callback, void *user_data)
{
    (void)socket;
    (void)callback;
    (void)user_data;
    return SAP_RESULT_FAILURE;
}

/* Destroy calls answer success, so cleanup after a failed setup still reports success. */
int sap_socket_destroy(sap_socket_h socket)
{
    (void)socket;
    return SAP_RESULT_SUCCESS;
}

int sap_agent_destroy(sap_agent_h agent)
{
    (void)agent;
    return SAP_RESULT_SUCCESS;
}
