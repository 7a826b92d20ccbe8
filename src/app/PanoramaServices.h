#pragma once

struct CCoreServices;

// Fills the core's slots for the cube panorama: its loader registration, its class-wide
// camera rectangles, camera, target view, faces, face table and masked face pixels.
void RegisterPanoramaServices(CCoreServices& services);
