#pragma once

struct CCoreServices;

// Fills the core's slot for the fixed views: the fixed-view loader's registration.
void RegisterFixedViewServices(CCoreServices& services);
