#pragma once

struct CCoreServices;

// Fills the core's slot for the 3D items: the 3D item loader's registration.
void RegisterItem3DServices(CCoreServices& services);
