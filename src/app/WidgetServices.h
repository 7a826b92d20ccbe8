#pragma once

struct CCoreServices;

// Fills the core's slots for the widgets it makes without naming them: the mask's TGA picture,
// and the text widget of the interface's hint and the message box.
void RegisterWidgetServices(CCoreServices& services);
