#pragma once

struct CCoreServices;

// Fills the core's slots for the widgets it makes without naming them: the mask's TGA picture,
// the cursors' and the message box's sprites.
void RegisterWidgetServices(CCoreServices& services);
