/* The wearable app's link to its companion app on the phone. The companion app sends text messages of the
 * form "key=value", which are kept in the host data. */
#include <stdlib.h>
#include <string.h>
#include <sap.h>
{{PROJECT_INCLUDES}}#include "sap_connection.h"

#define SAP_PROFILE_ID "{{SAP_PROFILE_ID}}"
#define SAP_CHANNEL_ID {{SAP_CHANNEL_ID}}

static sap_agent_h sap_agent = NULL;
static sap_socket_h sap_socket = NULL;

static void
on_data_received(sap_socket_h socket, unsigned short channel_id, unsigned int payload_length, void *buffer,
                 void *user_data)
{
    char *message;
    char *separator;
    (void)socket;
    (void)user_data;
    if (channel_id != SAP_CHANNEL_ID || !buffer)
        return;
    message = malloc(payload_length + 1);
    if (!message)
        return;
    memcpy(message, buffer, payload_length);
    message[payload_length] = '\0';
    separator = strchr(message, '=');
    if (separator) {
        *separator = '\0';
        APP_HOST_DATA_SET(message, separator + 1);
    }
    free(message);
}

static void
on_connection_established(sap_peer_agent_h peer, sap_socket_h socket, sap_service_connection_result_e result,
                          void *user_data)
{
    (void)peer;
    (void)user_data;
    if (result != SAP_CONNECTION_SUCCESS) {
        dlog_print(DLOG_WARN, LOG_TAG, "companion app connection failed: %d", (int)result);
        return;
    }
    sap_socket = socket;
    sap_socket_set_data_received_cb(sap_socket, on_data_received, NULL);
}

static void
on_peer_agent_found(sap_agent_h agent, sap_peer_agent_h peer, sap_peer_agent_status_e status,
                    sap_peer_agent_found_result_e result, void *user_data)
{
    (void)user_data;
    if (result != SAP_PEER_AGENT_FOUND_RESULT_DEVICE_CONNECTED || status != SAP_PEER_AGENT_STATUS_AVAILABLE)
        return;
    sap_agent_request_service_connection(agent, peer, on_connection_established, NULL);
}

static void
on_agent_initialized(sap_agent_h agent, sap_agent_initialized_result_e result, void *user_data)
{
    (void)user_data;
    if (result != SAP_AGENT_INITIALIZED_SUCCESS) {
        dlog_print(DLOG_WARN, LOG_TAG, "accessory agent not initialized: %d", (int)result);
        return;
    }
    sap_agent_find_peer_agent(agent, on_peer_agent_found, NULL);
}

bool
sap_connection_start(void)
{
    if (sap_agent)
        return true;
    if (sap_agent_create(&sap_agent) != SAP_RESULT_SUCCESS) {
        sap_agent = NULL;
        return false;
    }
    if (sap_agent_initialize(sap_agent, SAP_PROFILE_ID, SAP_AGENT_ROLE_CONSUMER, on_agent_initialized, NULL) !=
        SAP_RESULT_SUCCESS) {
        sap_agent_destroy(sap_agent);
        sap_agent = NULL;
        return false;
    }
    return true;
}

void
sap_connection_stop(void)
{
    if (sap_socket) {
        sap_socket_destroy(sap_socket);
        sap_socket = NULL;
    }
    if (sap_agent) {
        sap_agent_destroy(sap_agent);
        sap_agent = NULL;
    }
}

bool
sap_connection_is_connected(void)
{
    return sap_socket != NULL;
}
