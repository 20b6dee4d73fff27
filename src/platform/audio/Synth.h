#pragma once
// The synthesiser: sound effects from layered oscillator definitions (waveform, envelope, pitch
// slide, vibrato, arpeggio, noise, filter, drive) and music from a step sequencer (tempo,
// instruments, patterns, song order, seamless loop). Same definition, same samples.

#include "platform/audio/AudioClip.h"

#include <memory>
#include <string>

namespace synth {

/// Renders a definition given as JSON text; a music definition is one with "patterns".
/// Null and an error line naming `source` when it is not a sound; a bad part is skipped.
std::shared_ptr<AudioClip> renderText(const std::string& text, const std::string& source);
/// As renderText, but music comes back at once with its length known and its samples
/// rendered on the audio worker thread (AudioClip::renderLater); sound effects render now.
std::shared_ptr<AudioClip> loadText(const std::string& text, const std::string& source);

/// Writes a clip as a 16-bit PCM WAV file; false (and an error line) when it cannot.
bool writeWav(const AudioClip& clip, const std::string& file);

}  // namespace synth
