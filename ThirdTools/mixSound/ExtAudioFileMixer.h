#pragma once

#include "platform/media/AudioFormat.h"
#include "platform/media/AudioStatus.h"

#include <cstdint>
#include <functional>
#include <string>

// Lays a background sound under a recording: cuts the background to length as
// M4A, then mixes the two into a 16-bit PCM CAF file. Class operations only.
class ExtAudioFileMixer {
  public:
    // Called with the mix's status once the cut and mix are over (or with
    // kSliceExportFailed when the cut did not complete), on the export's thread.
    using Completion = std::function<void(int32_t status)>;

    static constexpr int32_t kSliceExportFailed = media::status::fourCC("cut?");
    static constexpr float kMixSampleRate = 11025.0f;
    // Bytes of each of the three work buffers of a mix.
    static constexpr uint32_t kBufferBytes = 8192;

    // The file's length in whole seconds (truncated); 0 when it cannot be played.
    static int returnAudioTime(const std::string& path);

    // Cuts the first `endTime` whole seconds of `backMusic` into "getName.m4a" in
    // the Documents folder, then mixes `recording` with it into `toSave` at
    // 11025 Hz. Returns at once; the cut and mix run on the export's thread.
    static void gettimeAndBackMuiscFilePathAndToSaveFilePathAndEndTime(const std::string& recording,
                                                                       const std::string& backMusic,
                                                                       const std::string& toSave,
                                                                       float endTime, Completion done = {});

    // Mixes two sound files into a CAF file at `rate` (0: the higher of the
    // two files' rates) with the larger channel count. Returns 0 or the first
    // failing status; -66566 when an input has more than two channels. The
    // output replaces `toFile` only when the mix is complete.
    static int32_t mixAudioAndAudioToFilePreferedSampleRate(const std::string& first,
                                                            const std::string& second,
                                                            const std::string& toFile, float rate);

    // Fills `format` with packed, interleaved 16-bit signed integer PCM.
    static void _setDefaultAudioFormatFlagsSampleRateNumChannels(media::AudioFormat& format,
                                                                 double sampleRate, uint32_t numChannels);

    // Mixes two 16-bit samples so that loud parts add without wrapping.
    static int16_t mixSample(int16_t a, int16_t b);

    // "getName.m4a" in the Documents folder.
    static std::string slicePath();
};
