// The window's speaker: the PC speaker's tones as a square wave through SDL audio.
#pragma once

void AudioTone(unsigned frequency, unsigned ms);  // queued; silent without an audio device
void CloseAudio();
