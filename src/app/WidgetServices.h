#pragma once

struct CCoreServices;

// Fills the core's slots for the widgets it makes without naming them: the mask's TGA picture,
// the cursors' and the message box's sprites, the text widget of the interface's hint and the
// message box, the message box's buttons, the menu screen and the video item.
void RegisterWidgetServices(CCoreServices& services);
