// GRAB: live video on the card's monitor until the trigger, then the frozen frame is the picture.
#pragma once

// The GRAB button's action: the control screen's part and the wait for the trigger; the card's
// sequence is the capture's (StartGrabVideo, FreezeGrabbedFrame).
void Grab();
