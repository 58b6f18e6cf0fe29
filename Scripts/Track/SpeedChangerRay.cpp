/*
 * Start takes the material from rayObj, or from its own object when none is set, and Update shifts
 * the texture by frame time, so the scroll speed is independent of the frame rate.
 */
#include "Scripts/Track/SpeedChangerRay.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Renderer.h"

void SpeedChangerRay::Start() {
  engine::GameObject* strip = rayObj ? rayObj.get() : &gameObject();
  if (auto* r = strip->GetComponent<engine::Renderer>()) rayMat = r->material();
}

void SpeedChangerRay::Update() {
  if (rayMat) rayMat->mainTextureOffset.y -= kScrollSpeed * engine::Time::deltaTime();
}
