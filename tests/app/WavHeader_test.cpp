/*
 * Checks makeWavHeader's 44-byte canonical header field by field over a table of formats. It also
 * checks that PcmFile's probe and parse find where the samples start, and how long they run, in
 * WAV and CAF files built with VoiceAudio.h. A cut file has its data length trimmed to the bytes
 * present. A RIFF file without chunks, or a missing file, gives no result.
 */
#include "app/PcmFile.h"
#include "app/WavHeader.h"
#include "tests/app/VoiceAudio.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

using namespace voicetest;
using testsupport::sinePcm;

TEST(WavHeaderTest, FieldsForATableOfFormats) {
    struct Case {
        uint32_t data;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t riff, byteRate;
        uint16_t align;
    } cases[] = {
        {0, 2, 44100, 16, 36, 176400, 4},
        {1000, 1, 8000, 8, 1036, 8000, 1},
        {400, 2, 11025, 16, 436, 44100, 4},
        {12, 3, 48000, 12, 48, 192000, 4}, // 36 bits a frame: align 4 by integer division
    };
    for (const auto& c : cases) {
        auto h = makeWavHeader(c.data, c.channels, c.rate, c.bits);
        std::vector<uint8_t> b(h.begin(), h.end());
        std::string text(h.begin(), h.end());
        EXPECT_EQ(text.substr(0, 4), "RIFF");
        EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(text.substr(36, 4), "data");
        EXPECT_EQ(testsupport::le32(b, 4), c.riff);
        EXPECT_EQ(testsupport::le32(b, 16), 16u);
        EXPECT_EQ(testsupport::le16(b, 20), 1u);
        EXPECT_EQ(testsupport::le16(b, 22), c.channels);
        EXPECT_EQ(testsupport::le32(b, 24), c.rate);
        EXPECT_EQ(testsupport::le32(b, 28), c.byteRate) << c.rate;
        EXPECT_EQ(testsupport::le16(b, 32), c.align);
        EXPECT_EQ(testsupport::le16(b, 34), c.bits);
        EXPECT_EQ(testsupport::le32(b, 40), c.data);
    }
}

TEST(PcmFileTest, FindsTheSamplesOfWavAndCafFromTheirHeaders) {
    testsupport::TempHome home;
    auto dir = home.path();
    // The 100 given as the last argument makes the filler chunk hold 100 bytes.
    writeWav(dir / "a.wav", sinePcm(440, 44100, 2, 0.01), 100);
    writeCaf(dir / "a.caf", sinePcm(440, 11025, 2, 0.01));

    auto w = PcmFile::probe(dir / "a.wav");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->sampleRate, 44100u);
    EXPECT_EQ(w->channels, 2);
    EXPECT_TRUE(w->isInt16());
    // The 44 canonical bytes are followed by the filler chunk: its 8-byte header plus 100 bytes.
    EXPECT_EQ(w->dataOffset, 44u + 108u);
    // 0.01 s at 44100 Hz is 441 frames of 4 bytes each.
    EXPECT_EQ(w->dataLength, 441u * 4u);

    auto c = PcmFile::probe(dir / "a.caf");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->sampleRate, 11025u);
    EXPECT_FALSE(c->bigEndian);
    EXPECT_EQ(c->dataOffset, 4096u);
    // 0.01 s at 11025 Hz is expected as 110 whole frames of 4 bytes.
    EXPECT_EQ(c->dataLength, 110u * 4u);

    // A data length past the end of a cut file is cut to what is there.
    auto bytes = testsupport::fileBytes(dir / "a.wav");
    bytes.resize(bytes.size() - 41);
    // The bytes and their count are passed twice, so the data length in the header runs 41 bytes
    // past the end.
    auto cut = PcmFile::parse(bytes.data(), bytes.size(), bytes.size());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->dataLength, 441u * 4u - 41u);

    std::string junk = "RIFF....WAVEnothing here";
    // It has the RIFF and WAVE tags but no fmt or data chunk.
    EXPECT_FALSE(PcmFile::parse(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), junk.size()));
    EXPECT_FALSE(PcmFile::probe(dir / "missing.wav"));
}
