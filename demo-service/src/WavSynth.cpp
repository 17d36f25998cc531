/*
 * Synthesizes, encodes and parses 16-bit mono WAV audio. render fills a float buffer with a quiet
 * pseudo-random floor, adds a harmonic tone for each segment, converts the result to 16-bit
 * samples and hands them to encode. encode writes a 44-byte header and exactly the number of
 * samples that durationMs implies. readMono16 walks the RIFF chunks of an existing file and
 * returns its samples only when the format is one channel at 16 bits. encodedSize gives the byte
 * count encode would produce, without rendering anything.
 */
#include "WavSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Appends the low `bytes` bytes of value, least significant first, as RIFF fields are stored.
void putLittleEndian(std::string &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

std::string WavSynth::render(const std::vector<Segment> &segments, int64_t durationMs)
{
    // A negative duration counts as zero; at 8000 Hz, 1500 ms gives 12000 samples.
    const size_t sampleCount = static_cast<size_t>(std::max<int64_t>(durationMs, 0) * sampleRate / 1000);
    std::vector<float> samples(sampleCount, 0.0f);

    // A quiet noise floor, so the silences sound like a line that is open.
    uint32_t noise = 0x12345678u;
    // A fixed seed and a linear congruential step make the floor the same on every render. The top
    // 24 bits map to [0, 1), then are centred and scaled to the range ±0.002.
    for (float &sample : samples) {
        noise = noise * 1664525u + 1013904223u;
        sample = (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f) * 0.004f;
    }

    const double pi = 3.14159265358979323846;
    for (const Segment &segment : segments) {
        // Segment bounds are clipped to the buffer. A segment that starts past the end, or ends
        // before it starts, gets first >= last and adds nothing.
        size_t first = static_cast<size_t>(std::max<int64_t>(segment.startMs, 0) * sampleRate / 1000);
        size_t last = std::min(sampleCount, static_cast<size_t>(std::max<int64_t>(segment.endMs, 0) * sampleRate / 1000));
        // The phase is accumulated sample by sample instead of being computed from t, so the
        // drifting pitch changes frequency without jumps in the waveform.
        double phase = 0.0;
        for (size_t i = first; i < last; ++i) {
            double t = static_cast<double>(i - first) / sampleRate;
            double length = static_cast<double>(last - first) / sampleRate;
            // Pitch drifts a little like intonation; syllables pulse about four times a second.
            double pitch = segment.pitchHz * (1.0 + 0.06 * std::sin(2 * pi * 0.7 * t));
            phase += 2 * pi * pitch / sampleRate;
            double syllable = std::pow(std::abs(std::sin(pi * 4.2 * t)), 0.6);
            // The envelope ramps from 0 to 1 over the first 50 ms and back to 0 over the last 80
            // ms of the segment.
            double fade = std::min({1.0, t / 0.05, (length - t) / 0.08});
            double voice = 0.55 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase) +
                           0.06 * std::sin(5 * phase);
            // Overlapping segments add together; the sum is clamped only when it is converted
            // below.
            samples[i] += static_cast<float>(0.35 * voice * syllable * std::max(fade, 0.0));
        }
    }

    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.samples.reserve(samples.size());
    for (float sample : samples)
        pcm.samples.push_back(static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f)));
    return encode(pcm, durationMs);
}

int64_t WavSynth::encodedSize(int rate, int64_t durationMs)
{
    // 44 header bytes plus two bytes per sample, with the same integer division as encode; 180 s
    // at 8000 Hz gives 44 + 2,880,000.
    return 44 + std::max<int64_t>(durationMs, 0) * rate / 1000 * 2;
}

std::string WavSynth::encode(const Pcm &pcm, int64_t durationMs)
{
    const size_t sampleCount = static_cast<size_t>(std::max<int64_t>(durationMs, 0) * pcm.sampleRate / 1000);
    // The data size comes from durationMs, not from pcm.samples, so the file always has exactly
    // that length.
    const uint32_t dataBytes = static_cast<uint32_t>(sampleCount * 2);
    std::string wav;
    wav.reserve(44 + dataBytes);
    wav += "RIFF";
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2); // PCM
    putLittleEndian(wav, 1, 2); // mono
    putLittleEndian(wav, static_cast<uint32_t>(pcm.sampleRate), 4);
    putLittleEndian(wav, static_cast<uint32_t>(pcm.sampleRate * 2), 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    // Samples past the end of the PCM are written as silence, and PCM samples beyond the duration
    // are dropped.
    for (size_t i = 0; i < sampleCount; ++i) {
        int16_t value = i < pcm.samples.size() ? pcm.samples[i] : 0;
        // Casting through uint16_t keeps the two's-complement bit pattern of negative samples.
        putLittleEndian(wav, static_cast<uint32_t>(static_cast<uint16_t>(value)), 2);
    }
    return wav;
}

WavSynth::Pcm WavSynth::readMono16(const std::string &path)
{
    Pcm pcm;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return pcm;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reads a little-endian unsigned field of 1 to 4 bytes at offset; the checks around each call
    // keep it inside bytes.
    auto read = [&](size_t offset, int size) -> uint32_t {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
        return value;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return pcm;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    size_t offset = 12;
    // Walks the chunks that follow the 12-byte RIFF header. A chunk that claims more than what
    // remains is clipped to the end of the file.
    while (offset + 8 <= bytes.size()) {
        std::string id = bytes.substr(offset, 4);
        size_t size = read(offset + 4, 4);
        size_t body = offset + 8;
        if (body + size > bytes.size())
            size = bytes.size() - body;
        if (id == "fmt " && size >= 16) {
            channels = static_cast<int>(read(body + 2, 2));
            rate = static_cast<int>(read(body + 4, 4));
            bits = static_cast<int>(read(body + 14, 2));
        } else if (id == "data") {
            // The data chunk is used only if a fmt chunk before it described mono 16-bit audio at
            // a positive rate; otherwise the empty Pcm is returned.
            if (channels != 1 || bits != 16 || rate <= 0)
                return pcm;
            pcm.sampleRate = rate;
            // An odd trailing byte is dropped. The bytes are copied as they are, so samples are
            // read in host byte order.
            pcm.samples.resize(size / 2);
            std::memcpy(pcm.samples.data(), bytes.data() + body, pcm.samples.size() * 2);
            return pcm;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte.
        offset = body + size + (size & 1);
    }
    return pcm;
}
