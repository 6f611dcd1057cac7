/*
 * Defines the button's click handler with an empty body: clicking does nothing.
 */
#include "station/station_window.h"
void station::TF_ProducaoAutomatizada::btnTabelaErrosClick() {}
