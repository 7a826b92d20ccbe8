#pragma once

struct CCoreServices;

// Fills the core's slots for the widgets it makes without naming them: the mask's TGA picture.
void RegisterWidgetServices(CCoreServices& services);
