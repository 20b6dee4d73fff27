/*
 * Resolves a sound name to an asset, loads the clip, writes it as a WAV file and logs its length,
 * layout and peak.
 */
#include "platform/audio/AudioExport.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool renderAudioToWav(const std::string& name, const std::string& path) {
    std::string asset = AudioClip::findAsset(name);
    if (asset.empty()) {
        Log::error(cat("audio: no sound \"", name, "\" under assets/audio (sfx/NAME.sfx.json, music/NAME.music.json)"));
        return false;
    }
    std::shared_ptr<AudioClip> clip = AudioClip::load(asset);
    if (!clip || !synth::writeWav(*clip, path)) return false;
    int peak = 0;
    for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The peak is relative to full scale: 16384 gives about -6 dBFS, and silence, which has no
    // finite logarithm, shows as -999.
    Log::info(cat("audio: wrote ", path, " from ", asset, ": ", clip->length(), " s, ", clip->channels == 2 ? "stereo" : "mono",
                  ", peak ", peak > 0 ? 20 * std::log10(peak / 32767.0) : -999.0, " dBFS"));
    return true;
}
