#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Renders a call recording as a WAV file (8 kHz, 16-bit, mono) without any audio tools: each utterance becomes a
// voiced hum at its speaker's pitch, pulsing at a syllable rate, so the recording has the call's real shape and a
// seek lands on someone "talking" exactly where the transcript says.
class WavSynth
{
public:
    struct Segment
    {
        int64_t startMs = 0;
        int64_t endMs = 0;
        double pitchHz = 120.0;
    };

    static constexpr int sampleRate = 8000;

    static std::string render(const std::vector<Segment> &segments, int64_t durationMs);

    // 16-bit mono PCM read from a WAV file; empty samples when the file is missing or in another format.
    struct Pcm
    {
        int sampleRate = 0;
        std::vector<int16_t> samples;
    };
    static Pcm readMono16(const std::string &path);
    // A WAV file of exactly durationMs: the PCM cut there, or padded with silence.
    static std::string encode(const Pcm &pcm, int64_t durationMs);
    static int64_t encodedSize(int sampleRate, int64_t durationMs);
};
