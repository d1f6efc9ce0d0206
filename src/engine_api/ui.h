// The UI facility: canvases and anchored rectangles, images, texts, 3D texts, buttons,
// sliders, the immediate-mode GUI and the UI system that hit-tests taps. Include this header
// to program against the UI.
//
// Coordinates: screen pixels with the origin at the top-left corner, y downwards, like the
// pointer. Canvas layout is in canvas units (reference pixels) and scaled to the screen.
// Frame position: the UI step is an input system (phase 1 of the frame, see engine.h and
// ui_system.h); the renderer reads UiSystem::drawList and immediateButtons in the render phase.
#pragma once

#include "engine_api/ui_build.h"
#include "engine_api/ui_canvas.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_event.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/ui_gui.h"
#include "engine_api/ui_system.h"
#include "engine_api/ui_tweens.h"
