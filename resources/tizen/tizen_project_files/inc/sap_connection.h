/* The wearable app's link to its companion app on the phone, over the accessory services. */
#ifndef SAP_CONNECTION_H
#define SAP_CONNECTION_H

#include <stdbool.h>

/* Starts looking for the companion app; messages it sends are kept in the host data. */
bool sap_connection_start(void);
/* Closes the link. */
void sap_connection_stop(void);
/* Whether the companion app is connected. */
bool sap_connection_is_connected(void);

#endif
