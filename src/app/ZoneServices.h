#pragma once

struct CCoreServices;

// Fills the core's slots for the click zones and the panorama's camera control: the zone
// loader's registration, the zones' notification switch and the centred-view switch.
void RegisterZoneServices(CCoreServices& services);
