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

#include "platform/component.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/notification.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "platform/tween.h"
#include "platform/world.h"
