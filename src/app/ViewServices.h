#pragma once

struct CCoreServices;

// Fills the core's slot for the viewpoint items' loader.
void RegisterViewServices(CCoreServices& services);
