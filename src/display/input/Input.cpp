/*
 * Holds the shared keyboard and mouse blocks and passes events on to the receivers registered in
 * them. Handlers are given null, so a block must be up to date before its event is fired. Without
 * a listener the slot is still called.
 */
#include "display/input/Input.h"

KeyboardBlock g_keyboard;
MouseBlock g_mouse;

void FireKeyDown()
{
    if (g_keyboard.listener)
        g_keyboard.listener->OnKeyDown(nullptr);
    CCallback::Call(g_keyboard.keyDownSlot, nullptr);
}

void FireKeyUp()
{
    if (g_keyboard.listener)
        g_keyboard.listener->OnKeyUp(nullptr);
    CCallback::Call(g_keyboard.keyUpSlot, nullptr);
}

void FireMouseMove()
{
    if (g_mouse.listener)
        g_mouse.listener->OnMouseMove(nullptr);
    CCallback::Call(g_mouse.moveSlot, nullptr);
}

void FireMouseDown()
{
    if (g_mouse.listener)
        g_mouse.listener->OnMouseDown(nullptr);
    CCallback::Call(g_mouse.downSlot, nullptr);
}

void FireMouseUp()
{
    if (g_mouse.listener)
        g_mouse.listener->OnMouseUp(nullptr);
    CCallback::Call(g_mouse.upSlot, nullptr);
}
