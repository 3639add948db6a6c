#pragma once
// One generator per clip of the game; sounds.cpp maps names to them.
#include "platform/audio/synth/synth.h"

namespace sc::synth::gen {

// Car sounds (sfx_car.cpp).
PcmClip EngineLoop();
PcmClip TyreSkid();
PcmClip GearChange();
PcmClip Boost();
PcmClip ObstacleHit();

// Effects (sfx_effects.cpp), in the order of the effect table.
PcmClip Checkpoint();
PcmClip ButtonPress();
PcmClip MissionCompleteSlide();
PcmClip MissionComplete();
PcmClip Blast();
PcmClip CountdownBeep();
PcmClip Go();
PcmClip PlayButton();
PcmClip PlayAndCar();
PcmClip NextButton();
PcmClip Applause();

// Music (music_tracks.cpp).
PcmClip MusicMenu();
PcmClip MusicMission1();
PcmClip MusicMission2();
PcmClip MusicMission3();

}  // namespace sc::synth::gen
