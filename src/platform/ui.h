// The UI facility: canvases and anchored rectangles, images, texts, 3D texts, buttons,
// sliders, the immediate-mode GUI and the UI system that hit-tests taps. Include this header
// to program against the UI.
//
// Coordinates: screen pixels with the origin at the top-left corner, y downwards, like the
// pointer. Canvas layout is in canvas units (reference pixels) and scaled to the screen.
// Frame position: the UI step is an input system (phase 1 of the frame, see engine.h and
// ui_system.h); the renderer reads UiSystem::drawList and immediateButtons in the render phase.
#pragma once

#include "platform/ui_build.h"
#include "platform/ui_canvas.h"
#include "platform/ui_controls.h"
#include "platform/ui_event.h"
#include "platform/ui_graphics.h"
#include "platform/ui_gui.h"
#include "platform/ui_system.h"
#include "platform/ui_tweens.h"
