#include "WavSynth.h"

#include <algorithm>
#include <cmath>

namespace {

void putLittleEndian(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

std::string WavSynth::render(const std::vector<Segment> &segments, int64_t durationMs)
{
    const size_t sampleCount = static_cast<size_t>(std::max<int64_t>(durationMs, 0) * sampleRate / 1000);
    std::vector<float> samples(sampleCount, 0.0f);

    // A quiet noise floor, so the silences sound like a line that is open.
    uint32_t noise = 0x12345678u;
    for (float &sample : samples) {
        noise = noise * 1664525u + 1013904223u;
        sample = (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f) * 0.004f;
    }

    const double pi = 3.14159265358979323846;
    for (const Segment &segment : segments) {
        size_t first = static_cast<size_t>(std::max<int64_t>(segment.startMs, 0) * sampleRate / 1000);
        size_t last = std::min(sampleCount, static_cast<size_t>(std::max<int64_t>(segment.endMs, 0) * sampleRate / 1000));
        double phase = 0.0;
        for (size_t i = first; i < last; ++i) {
            double t = static_cast<double>(i - first) / sampleRate;
            double length = static_cast<double>(last - first) / sampleRate;
            // Pitch drifts a little like intonation; syllables pulse about four times a second.
            double pitch = segment.pitchHz * (1.0 + 0.06 * std::sin(2 * pi * 0.7 * t));
            phase += 2 * pi * pitch / sampleRate;
            double syllable = std::pow(std::abs(std::sin(pi * 4.2 * t)), 0.6);
            double fade = std::min({1.0, t / 0.05, (length - t) / 0.08});
            double voice = 0.55 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase) +
                           0.06 * std::sin(5 * phase);
            samples[i] += static_cast<float>(0.35 * voice * syllable * std::max(fade, 0.0));
        }
    }

    std::string wav;
    const uint32_t dataBytes = static_cast<uint32_t>(sampleCount * 2);
    wav.reserve(44 + dataBytes);
    wav += "RIFF";
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2); // PCM
    putLittleEndian(wav, 1, 2); // mono
    putLittleEndian(wav, sampleRate, 4);
    putLittleEndian(wav, sampleRate * 2, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    for (float sample : samples) {
        int value = static_cast<int>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        putLittleEndian(wav, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))), 2);
    }
    return wav;
}
