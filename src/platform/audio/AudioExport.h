#pragma once
// Sounds written to files, to listen to and to check (canopy --render-audio NAME out.wav).

#include <string>

/// Renders a sound or music by short name ("coin") or asset path ("audio/sfx/coin.sfx.json") and
/// writes it to `path` as a 16-bit 48 kHz WAV; false (and an error line) when it cannot.
bool renderAudioToWav(const std::string& name, const std::string& path);
