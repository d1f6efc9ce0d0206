// The engine contract in one place: the frame order and the component lifecycle, in the order
// they run. Include this header to program against the engine.
//
// Lifecycle of a component
//   awake        once, when the component exists and its object is active in the hierarchy; for a
//                scene load or a template copy, after the whole scene or copy is built, all awake
//                hooks first, then all onEnable hooks
//   onEnable     each time it becomes active and enabled
//   start        once, before its first update (in the update phase of the next frame it runs in)
//   update / lateUpdate   every frame while active and enabled (only if overridden)
//   onDisable    each time it stops being active and enabled; its routines stop
//   onDestroy    when it is destroyed, after onDisable
//
// Frame order (World::step runs these phases once each, in this order)
//   1. Input         clock advanced; input polled; focus and pause hooks; input systems
//                    (HTTP poll, the ads dispatcher)
//   2. Physics       physics step and trigger contacts (onTriggerEnter)
//   3. Update        pending start hooks, then update hooks
//   4. Routines      routines whose wait is over resume
//   5. DelayedCalls  delayed calls that are due run
//   6. Tweens        tweens step
//   7. LateUpdate    lateUpdate hooks
//   8. Render        render systems
//   9. EndOfFrame    routines waiting for the end of the frame resume
//  10. Removals      deferred destroys that are due
//  11. SceneLoad     a pending scene load (or the next step of an asynchronous one)
#pragma once

#include "engine_api/component.h"
#include "engine_api/input.h"
#include "engine_api/log.h"
#include "engine_api/math.h"
#include "engine_api/notification.h"
#include "engine_api/object.h"
#include "platform/prefs.h"
#include "engine_api/random.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "engine_api/time.h"
#include "engine_api/trace.h"
#include "engine_api/tween.h"
#include "engine_api/world.h"
