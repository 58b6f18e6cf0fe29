#pragma once
// The handle of a routine a behaviour keeps running (a gun's firing, a bullet's lifetime),
// as a field that a copy does not take over: a copied object owns no routines, and a
// copied handle would name, and could stop, the source's routine.
#include "Engine/Core/Routine.h"

struct RoutineSlot {
  engine::RoutineHandle handle;

  RoutineSlot() = default;
  RoutineSlot(const RoutineSlot&) {}
  RoutineSlot& operator=(const RoutineSlot&) { return *this; }
};
