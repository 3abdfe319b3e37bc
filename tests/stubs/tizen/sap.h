/* A stand-in for the accessory-service calls a generated Tizen wearable project makes to reach its
 * companion app. Declares only what the generated code uses; PlinthTizenPlatform.c defines it for link
 * checks. */
#ifndef PLINTH_STUB_TIZEN_SAP_H
#define PLINTH_STUB_TIZEN_SAP_H

/* Opaque handles: pointers to structs whose layout is never given, so callers can only store and
   pass them. */
typedef struct plinth_sap_agent_s *sap_agent_h;
typedef struct plinth_sap_peer_agent_s *sap_peer_agent_h;
typedef struct plinth_sap_socket_s *sap_socket_h;

/* Each call answers one of these as an int: 0 on success, -1 on failure. */
typedef enum { SAP_RESULT_SUCCESS = 0, SAP_RESULT_FAILURE = -1 } sap_result_e;
typedef enum { SAP_AGENT_ROLE_PROVIDER = 0, SAP_AGENT_ROLE_CONSUMER = 1 } sap_agent_role_e;
/* Each callback result enum uses 0 for success, connected or available, and 1 for the other case. */
typedef enum { SAP_AGENT_INITIALIZED_SUCCESS = 0, SAP_AGENT_INITIALIZED_FAILURE = 1 } sap_agent_initialized_result_e;
typedef enum {
    SAP_PEER_AGENT_FOUND_RESULT_DEVICE_CONNECTED = 0,
    SAP_PEER_AGENT_FOUND_RESULT_DEVICE_NOT_CONNECTED = 1
} sap_peer_agent_found_result_e;
typedef enum { SAP_PEER_AGENT_STATUS_AVAILABLE = 0, SAP_PEER_AGENT_STATUS_UNAVAILABLE = 1 } sap_peer_agent_status_e;
typedef enum { SAP_CONNECTION_SUCCESS = 0, SAP_CONNECTION_FAILURE = 1 } sap_service_connection_result_e;

/* Each callback receives the user_data pointer that was given when it was registered. */
typedef void (*sap_agent_initialized_cb)(sap_agent_h agent, sap_agent_initialized_result_e result, void *user_data);
typedef void (*sap_peer_agent_found_cb)(sap_agent_h agent, sap_peer_agent_h peer, sap_peer_agent_status_e status,
                                        sap_peer_agent_found_result_e result, void *user_data);
typedef void (*sap_service_connection_established_cb)(sap_peer_agent_h peer, sap_socket_h socket,
                                                      sap_service_connection_result_e result, void *user_data);
/* Receives payload_length bytes in buffer, which arrived on channel_id of the socket. */
typedef void (*sap_socket_data_received_cb)(sap_socket_h socket, unsigned short channel_id,
                                            unsigned int payload_length, void *buffer, void *user_data);

/* The handles set the call order. Initialize needs the agent from create, and a connection request
   needs a peer from the found callback. Setting the data callback needs the socket from the
   established callback. */
int sap_agent_create(sap_agent_h *agent);
int sap_agent_initialize(sap_agent_h agent, const char *profile_id, sap_agent_role_e role,
                         sap_agent_initialized_cb callback, void *user_data);
int sap_agent_find_peer_agent(sap_agent_h agent, sap_peer_agent_found_cb callback, void *user_data);
int sap_agent_request_service_connection(sap_agent_h agent, sap_peer_agent_h peer,
                                         sap_service_connection_established_cb callback, void *user_data);
int sap_socket_set_data_received_cb(sap_socket_h socket, sap_socket_data_received_cb callback, void *user_data);
int sap_socket_destroy(sap_socket_h socket);
int sap_agent_destroy(sap_agent_h agent);

#endif
