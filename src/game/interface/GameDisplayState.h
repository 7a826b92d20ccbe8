#pragma once

// What a screen over the world keeps of the in-game band while it borrows it.

struct CGameDisplayState {
    bool lineAreaVisible = false;
    bool panelAreaVisible = false;
    bool choiceAreaVisible = false;
    bool backToGameVisible = false;
    int displayMode = -1;
    bool txtUpVisible = false;
    bool txtDownVisible = false;
    bool txtPgUpVisible = false;
    bool txtPgDownVisible = false;
    bool textBackgroundVisible = false;
};
