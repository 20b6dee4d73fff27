#include "level/CameraMovement.h"

REFLECT_COMPONENT(CameraMovement) {
    t.field("velocity", &CameraMovement::velocity);
    t.field("player", &CameraMovement::player);
    t.field("offset", &CameraMovement::offset);
    t.field("camFreeze", &CameraMovement::camFreeze);
    t.field("SmoothTimeY", &CameraMovement::SmoothTimeY);
    t.field("SmoothTimeX", &CameraMovement::SmoothTimeX);
    t.field("Bounds", &CameraMovement::Bounds);
    t.field("MaxYDistance", &CameraMovement::MaxYDistance);
    t.field("MaxXDistance", &CameraMovement::MaxXDistance);
    t.field("MinYDistance", &CameraMovement::MinYDistance);
    t.field("MinXDistance", &CameraMovement::MinXDistance);
    t.field("BG", &CameraMovement::BG);
    t.field("SubLevel1BG", &CameraMovement::SubLevel1BG);
    t.field("NormalBG", &CameraMovement::NormalBG);
    t.field("NormalBgNumber", &CameraMovement::NormalBgNumber);
    t.field("InSub", &CameraMovement::InSub);
    t.field("Zoom", &CameraMovement::Zoom);
    t.field("CamHeight", &CameraMovement::CamHeight);
    t.field("StartZooming", &CameraMovement::StartZooming);
    t.staticField("instance", &CameraMovement::instance);
    t.field("SmoothTimeZoom", &CameraMovement::SmoothTimeZoom);
    t.field("shaketimer", &CameraMovement::shaketimer);
    t.field("shakeamount", &CameraMovement::shakeamount);
    t.field("yVelocity", &CameraMovement::yVelocity);
    t.field("pos", &CameraMovement::pos);
    t.handler("cam", &CameraMovement::cam);
    t.handler("zoom", &CameraMovement::zoom);
    t.handler("ChangeBG", &CameraMovement::ChangeBG);
}

void CameraMovement::awake() {
    instance = this;
}

// The follow, zoom, shake and background swap are the camera's own behaviour; until it moves,
// the level controller places the camera itself where it needs to.
void CameraMovement::cam() {}
void CameraMovement::cameraShake(float, float) {}
void CameraMovement::zoom() {}
void CameraMovement::ChangeBG(int) {}
